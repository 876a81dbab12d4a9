// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/QtText.h"

#include "common/cp1251.h"
#include "common/files.h"

#include <QFile>

namespace vornik::ui {

// Converts between the programs' cp1251 bytes and Qt's strings. Text goes through the code page
// table, one byte to one UTF-16 unit, and back through Convert, which both FromQt forms share.
// File names go by Qt's own file name encoding and the kept-byte form instead, so they bypass
// Convert.
QString ToQt(std::string_view s) {
    // A name's kept bytes are shown as the characters they form.
    if (s.find(common::kRawNameByte) != std::string_view::npos) return QString::fromUtf8(common::Cp1251ToUtf8(s));
    QString out(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // ASCII is its own code; byte 0xA8 reads entry 0x28 of the high table and gives Ё. An
        // entry of 0 marks an unassigned byte.
        char16_t u = c < 0x80 ? c : common::detail::kCp1251High[c - 0x80];
        d[i] = QChar(u == 0 ? char16_t(0xFFFD) : u);
    }
    return out;
}

namespace {
bool Convert(const QString& text, std::string& out, bool lossy) {
    out.clear();
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const int b = common::detail::CodePointToCp1251(ch.unicode());
        if (b < 0) {
            // The strict form stops here with the text converted so far still in out, so callers
            // must not use out after false.
            if (!lossy) return false;
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return true;
}
}  // namespace

bool FromQt(const QString& text, std::string& cp1251) { return Convert(text, cp1251, false); }

std::string FromQtLossy(const QString& text) {
    std::string out;
    Convert(text, out, true);
    return out;
}

std::string PathFromQt(const QString& path) { return common::PathFromNative(QFile::encodeName(path).toStdString()); }

QString PathToQt(std::string_view path) { return QFile::decodeName(QByteArray::fromStdString(common::NativePath(path))); }

}  // namespace vornik::ui
