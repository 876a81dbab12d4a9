// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/widgets/Boxes.h"

#include <new>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/error.h"

namespace brenmar::ui {

namespace {
// Each box ends in Show, which either hands kind and text to the installed answerer or runs a
// modal QMessageBox, and reduces the outcome to one bool. The named functions only fix the kind,
// and RunCommand uses Error to turn an exception from a command into a box and a false result. The
// answerer is one static object shared by all callers; it is empty until SetAnswerer fills it, so
// real boxes are the default. The conversions between Qt strings and the cp1251 or path strings
// stand beside them.
Boxes::Answerer& CurrentAnswerer() {
    static Boxes::Answerer answerer;
    return answerer;
}
}  // namespace

QString Q(const std::string& cp1251) { return QString::fromStdString(common::Cp1251ToUtf8(cp1251)); }
std::string Cp(const QString& text) { return common::Utf8ToCp1251Lossy(text.toStdString()); }
// encodeName gives the bytes the file system uses, so a name does not pass through the lossy
// conversion of Cp.
std::string PathFromQt(const QString& path) { return common::PathFromNative(QFile::encodeName(path).toStdString()); }
QString PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(common::NativePath(path))); }

// An empty function given here brings the real boxes back, since Show tests the answerer before
// each box.
void Boxes::SetAnswerer(Answerer answerer) { CurrentAnswerer() = std::move(answerer); }

bool Boxes::Show(QWidget* parent, BoxKind kind, const std::string& text) {
    if (CurrentAnswerer()) return CurrentAnswerer()(kind, text);
    const QString t = Q(text);
    switch (kind) {
        case BoxKind::Message:
            QMessageBox::information(parent, QStringLiteral("Brenmar"), t);
            return true;
        case BoxKind::Warning:
            QMessageBox::warning(parent, QStringLiteral("Предупреждение"), t);
            return true;
        case BoxKind::Error:
            QMessageBox::critical(parent, QStringLiteral("Ошибка"), t);
            return true;
        case BoxKind::YesNo: {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), t, QMessageBox::NoButton, parent);
            QAbstractButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
            box.exec();
            // The answer is the button itself, so leaving the box without pressing "Да" counts as
            // a refusal.
            return box.clickedButton() == yes;
        }
        case BoxKind::OkCancel: {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), t, QMessageBox::NoButton, parent);
            QAbstractButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("&Отмена"), QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == ok;
        }
    }
    return false;
}

void Boxes::Message(QWidget* p, const std::string& t) { Show(p, BoxKind::Message, t); }
void Boxes::Warning(QWidget* p, const std::string& t) { Show(p, BoxKind::Warning, t); }
void Boxes::Error(QWidget* p, const std::string& t) { Show(p, BoxKind::Error, t); }
bool Boxes::YesNo(QWidget* p, const std::string& t) { return Show(p, BoxKind::YesNo, t); }
bool Boxes::OkCancel(QWidget* p, const std::string& t) { return Show(p, BoxKind::OkCancel, t); }

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
    using namespace common::literals;
    try {
        command();
        return true;
    } catch (const common::RunTimeError& e) {
        Boxes::Error(parent, e.Message());
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler must stand before the general one,
        // or the box would show the library's own what() text.
        Boxes::Error(parent, "Недостаточно памяти"_cp);
    } catch (const std::exception& e) {
        Boxes::Error(parent, common::Utf8ToCp1251Lossy(e.what()));
    }
    return false;
}

}  // namespace brenmar::ui
