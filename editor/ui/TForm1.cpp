/*
 * Runs the main window: it loads a knowledge base into both a text area and the shared
 * EditorState, and opens the other forms that work on that state. Menu actions go through
 * RunCommand, while the file steps report failures by throwing RunTimeError. A load decodes the
 * file into cp1251 lines, shows them as text and passes the same lines to LoadBase; a normal save
 * writes from the model, and only the reload command writes the edited text and parses it again.
 * The Modified flag decides whether replacing the base or closing the window first asks about
 * saving. Form5 is told whenever the model has been replaced.
 */
#include "editor/ui/TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBrowser>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "editor/lingvar/TForm5.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"
#include "editor/ui/Boxes.h"
#include "editor/ui/Forms.h"
#include "editor/ui/TForm11.h"
#include "editor/ui/TForm2.h"
#include "editor/ui/TForm3.h"
#include "editor/ui/TForm4.h"
#include "editor/ui/TForm6.h"
#include "editor/ui/TForm9.h"
#include "editor/ui/TVerifyWindow.h"

namespace brenmar::ui {

using namespace common::literals;

namespace {

// The dialog belongs to parent and is kept for reuse, so it remembers the directory between runs.
// Opening demands an existing file, while saving accepts a new name.
QFileDialog* KnowledgeBaseDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    // Qt's own dialog is used instead of the platform's, so it behaves alike everywhere.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "base" becomes "base.klb".
    d->setDefaultSuffix(QStringLiteral("klb"));
    d->setNameFilter(QStringLiteral("База знаний(*.klb)"));
    d->setDirectory(QStringLiteral("."));
    return d;
}

// The chosen file of a dialog as a cp1251 path; a name cp1251 cannot hold is refused.
std::string ChosenPath(const QString& path) {
    std::string cp;
    if (!common::Utf8ToCp1251(path.toStdString(), cp))
        throw common::RunTimeError("Имя файла содержит символы, которых нет в кодовой странице 1251: "_cp +
                                   common::Utf8ToCp1251Lossy(path.toStdString()));
    return cp;
}

// Shows a file dialog with the name preset to "*.klb"; the chosen path, or empty on cancel.
QString RunDialog(QFileDialog* dialog) {
    // Preset on every run, so the name chosen last time is not offered again.
    dialog->selectFile(QStringLiteral("*.klb"));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

}  // namespace

// The forms are only remembered here, and their members are first used by handlers, so they need
// to be set by the time a command or a text change arrives, not at construction.
TForm1::TForm1(Forms& forms, QWidget* parent) : QMainWindow(parent), F(forms) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Создание и редактирование базы знаний"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    // No line is ever wrapped: one text line is one file line.
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->installEventFilter(this);
    // The text area stays hidden until LoadFromFile shows it.
    RichEdit1->hide();
    setCentralWidget(RichEdit1);
    // Any edit by the user marks the base as changed, and TextEdited separately records that the
    // text itself was touched, which N19Click needs. SetText blocks this signal, so filling the
    // area from code sets neither flag.
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, [this] {
        F.St->Modified = true;
        F.St->TextEdited = true;
    });

    OpenDialog1 = KnowledgeBaseDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
    SaveDialog1 = KnowledgeBaseDialog(this, "SaveDialog1", QFileDialog::AcceptSave);

    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // The menu parameter is a plain QWidget so that the same helper can put actions straight on
    // the menu bar. The action is returned for callers that add something to it, such as a
    // shortcut.
    auto item = [this](QWidget* menu, const char* name, const QString& caption, void (TForm1::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
        menu->addAction(a);
        return a;
    };
    auto menu = [&](const char* name, const QString& caption) {
        auto* m = MainMenu1->addMenu(caption);
        m->setObjectName(name);
        // The menu and its action are separate objects, so each gets its own name: "N1" and
        // "N1Menu".
        m->menuAction()->setObjectName(QString::fromLatin1(name) + "Menu");
        return m;
    };
    QMenu* N1 = menu("N1", QStringLiteral("База знаний"));
    item(N1, "N16", QStringLiteral("Новая"), &TForm1::N16Click);
    item(N1, "N2", QStringLiteral("Открыть"), &TForm1::N2Click);
    item(N1, "N19", QStringLiteral("Перезагрузить"), &TForm1::N19Click);
    // Built by hand because N3Click returns bool, while the item helper accepts only handlers
    // returning void.
    auto* save = new QAction(QStringLiteral("Сохранить"), this);
    save->setObjectName("N3");
    connect(save, &QAction::triggered, this, [this] { RunCommand(this, [this] { N3Click(); }); });
    N1->addAction(save);
    item(N1, "N4", QStringLiteral("Печать"), &TForm1::N4Click);
    item(N1, "N9", QStringLiteral("Реквизиты базы знаний"), &TForm1::N9Click);
    // The check of the base as it would be saved, in a window of its own.
    item(N1, "VerifyAction", QStringLiteral("Проверить базу знаний"), &TForm1::VerifyClick)->setShortcut(Qt::Key_F7);
    item(N1, "N5", QStringLiteral("Выход"), &TForm1::N5Click);
    QMenu* N6 = menu("N6", QStringLiteral("Фреймы"));
    item(N6, "N7", QStringLiteral("Открыть для редактирования или создать новый"), &TForm1::N7Click);
    QMenu* N11 = menu("N11", QStringLiteral("Правила"));
    item(N11, "N14", QStringLiteral("Открыть для редактирования"), &TForm1::N14Click);
    QMenu* N8 = menu("N8", QStringLiteral("Лингвистические переменные"));
    item(N8, "N12", QStringLiteral("Открыть для редактирования или создать новую"), &TForm1::N12Click);
    item(MainMenu1, "N17", QStringLiteral("О программе"), &TForm1::N17Click);
    item(MainMenu1, "N18", QStringLiteral("Помощь"), &TForm1::N18Click);
    item(MainMenu1, "N10", QStringLiteral("Выход"), &TForm1::N10Click);
    resize(1000, 700);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    // Enter alone does not break a line (it belongs to the window); Ctrl+Enter does.
    if (watched == RichEdit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier) RichEdit1->insertPlainText(QStringLiteral("\n"));
            // Reporting the key as handled in both cases keeps the text area from breaking the
            // line itself, which would add a second break after Ctrl+Enter.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Replaces the text without the textChanged signal, which would otherwise mark a freshly loaded
// base as modified.
void TForm1::SetText(const QString& text) {
    const QSignalBlocker block(RichEdit1);
    RichEdit1->setPlainText(text);
}

// Splits the text into cp1251 lines. With strict set, a character outside the code page throws and
// names the line, counted from 1: after four converted lines the message says 5. Otherwise such a
// line is converted with loss.
std::vector<std::string> TForm1::TextLines(bool strict) const {
    // The raw text keeps no-break spaces, which toPlainText would turn into ordinary ones. It also
    // keeps Qt's own separators, so both kinds are changed to line feeds before splitting.
    QString raw = RichEdit1->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QChar('\n'));
    raw.replace(QChar::LineSeparator, QChar('\n'));
    const QStringList parts = raw.split(QChar('\n'));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(parts.size()));
    for (const QString& p : parts) {
        std::string cp;
        if (!common::Utf8ToCp1251(p.toStdString(), cp)) {
            if (strict)
                throw common::RunTimeError("В строке "_cp + std::to_string(lines.size() + 1) +
                                           " текста есть символ, которого нет в кодовой странице 1251"_cp);
            cp = common::Utf8ToCp1251Lossy(p.toStdString());
        }
        lines.push_back(std::move(cp));
    }
    // The text area holds no line after the last line end of a file.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

bool TForm1::LoadFromFile(const QString& path) {
    EditorState& st = *F.St;
    const std::string name = ChosenPath(path);
    // The file is read and decoded before anything changes, so a file that cannot be read
    // leaves the text, the file name and Modified as they were.
    std::string bytes;
    const QFileInfo info(path);
    // A directory is refused before the read, so the message can say exactly what is wrong.
    if (info.isDir()) throw common::RunTimeError("Не удалось прочитать файл "_cp + name + ": это каталог"_cp);
    if (!common::ReadFileBytes(name, bytes)) {
        // The cause is looked up only after the read has failed; if the file exists and looks
        // readable, the message gives no reason.
        const std::string reason = !info.exists()     ? ": нет такого файла"_cp
                                   : !info.isReadable() ? ": отказано в доступе"_cp
                                                        : std::string();
        throw common::RunTimeError("Не удалось прочитать файл "_cp + name + reason);
    }
    // The last step here that can fail before the state changes; from the next assignments on, the
    // old base is being replaced.
    const std::vector<std::string> lines = common::DecodeTextLines(bytes, name);
    QStringList text;
    for (const auto& l : lines) text << Q(l);
    st.Modified = false;
    RichEdit1->show();
    st.KBFileName = name;
    SetText(text.join(QChar('\n')));
    // The flag is tested after LoadBase, so it is cleared first; a value left from the previous
    // base would cause LoadLingv to run for a base without such slots.
    st.HasLingvarSlots = false;
    LoadBase(st, lines);
    // Form5 is notified once LoadBase has filled the model, and before the linguistic variables
    // are read.
    F.Form5->ModelReplaced();
    if (st.HasLingvarSlots) LoadLingv(st);
    return true;
}

void TForm1::OpenFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        Boxes::Warning(this, "Не найден файл "_cp + Cp(path));
        return;
    }
    // This entry point is not a menu action, so it supplies the RunCommand that N2Click already
    // gets from its menu item.
    RunCommand(this, [&] { LoadFromFile(path); });
}

// True means the caller may drop the current base: nothing was changed, the user declined to save,
// or the save succeeded. "Да" followed by a cancelled file dialog or a failed save gives false, so
// the caller stops and the changes remain.
bool TForm1::MaySaveChanges() {
    if (!F.St->Modified) return true;
    switch (F.Form9->Ask()) {
        case TForm9::Yes: return N3Click();
        case TForm9::No: return true;
        case TForm9::Cancel: return false;
    }
    return false;
}

void TForm1::N16Click() {
    EditorState& st = *F.St;
    if (!MaySaveChanges()) return;
    st.Modified = false;
    // Frames are cleared before Form4 runs and not again afterwards, so frames put there while it
    // is open are kept; the other collections are emptied once it closes.
    st.Frames.clear();
    F.Form4->ForNewBase = true;
    F.Form4->exec();
    F.Form4->ForNewBase = false;
    SetText(QString());
    st.Rules.clear();
    st.Lingvars.clear();
    st.Sources.clear();
    st.Comments.clear();
    // The current selections are shared references to items of the old base, so they are dropped
    // together with the lists.
    st.CurrentLingv.reset();
    st.CurrentTerm.reset();
    st.CurrentSlot.reset();
    F.Form5->ModelReplaced();
    st.Modified = false;
}

void TForm1::N2Click() {
    // The question comes before the file dialog, so "Отмена" leads to no further box.
    if (!MaySaveChanges()) return;
    const QString path = RunDialog(OpenDialog1);
    if (path.isEmpty()) return;
    LoadFromFile(path);
}

void TForm1::N19Click() {
    EditorState& st = *F.St;
    SaveDialog1->selectFile(QStringLiteral("*.klb"));
    // With no edits in the text there is nothing to write or parse.
    if (!st.TextEdited) return;
    const QString path = RunDialog(SaveDialog1);
    if (path.isEmpty()) return;
    // The strict conversion comes before the file name is changed or anything is written, so a
    // character outside cp1251 stops the command with the file and the model intact.
    const std::vector<std::string> lines = TextLines(true);
    st.KBFileName = ChosenPath(path);
    common::WriteFileSafely(st.KBFileName, common::JoinCrLf(lines));
    // The linguistic variables are saved from the model while it still holds them, before LoadBase
    // parses the text anew.
    SaveLingv(st);
    LoadBase(st, lines);
    F.Form5->ModelReplaced();
    if (st.HasLingvarSlots) LoadLingv(st);
    st.TextEdited = false;
}

// Returns true only if the base was saved: a cancelled dialog gives false, and otherwise the
// result is RunCommand's. MaySaveChanges and N5Click rely on this before letting changes go.
bool TForm1::N3Click() {
    const QString path = RunDialog(SaveDialog1);
    if (path.isEmpty()) return false;
    // The path conversion runs inside RunCommand too, since a name that does not fit cp1251
    // throws.
    return RunCommand(this, [&] { SaveBase(*F.St, ChosenPath(path)); });
}

void TForm1::N4Click() {
    QPrinter printer;
    printer.setDocName(QStringLiteral("База знаний"));
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer installed: the text goes to a PDF file the user names.
        QFileDialog dialog(this, QStringLiteral("Печать в файл PDF"), QStringLiteral("."));
        dialog.setObjectName("PrintPdfDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.setNameFilter(QStringLiteral("PDF(*.pdf)"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialog.selectedFiles().front());
    } else {
        // The print dialog writes the user's choices straight into printer, so nothing is copied
        // back.
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    RichEdit1->print(&printer);
    // print() returns nothing, so a failure can be seen only from the printer's state afterwards.
    if (printer.printerState() == QPrinter::Error)
        throw common::RunTimeError("Не удалось напечатать базу знаний"_cp);
}

void TForm1::N9Click() {
    // Form4 serves both a new base and the current one; the flag picks the second use. It is shown
    // without blocking, and raise() brings it forward if it is already open.
    F.Form4->ForNewBase = false;
    F.Form4->show();
    F.Form4->raise();
    F.Form4->activateWindow();
}

// Closes without asking, for callers that have already settled the question. close() runs
// closeEvent before it returns, so the flag covers just this one closing and a later one by the
// frame asks again.
void TForm1::CloseWindow() {
    closing_ = true;
    close();
    closing_ = false;
}

// Asks even when nothing was modified, unlike N10Click, which goes through MaySaveChanges.
void TForm1::N5Click() {
    // "Отмена" keeps the window open, and so does a "Да" whose save did not happen: closing
    // would lose the changes.
    switch (F.Form9->Ask()) {
        case TForm9::Yes:
            if (N3Click()) CloseWindow();
            return;
        case TForm9::No: CloseWindow(); return;
        case TForm9::Cancel: return;
    }
}

void TForm1::N10Click() {
    if (MaySaveChanges()) CloseWindow();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Closing by the window frame asks like the menu bar's "Выход", so no change is lost.
    if (closing_ || MaySaveChanges()) {
        e->accept();
    } else {
        e->ignore();
    }
}

void TForm1::N7Click() {
    // After each frame is edited the chooser comes back, until Choose returns false. A round
    // counts as a change whatever was done in Form3, as its result is not examined.
    while (F.Form2->Choose()) {
        F.Form3->exec();
        F.St->Modified = true;
    }
}

void TForm1::N14Click() {
    // Set before show(), because the browser's showEvent displays this number; 0 stands for no
    // rule.
    F.St->CurrentRuleNumber = F.St->Rules.empty() ? 0 : 1;
    F.Form6->show();
    F.Form6->raise();
    F.Form6->activateWindow();
    // Refreshes the browser when it was already open and show() had no effect. The linguistic
    // variables form is treated the same way in N12Click.
    F.Form6->FormActivate();
    F.St->Modified = true;
}

void TForm1::VerifyClick() {
    F.VerifyWindow->show();
    F.VerifyWindow->raise();
    F.VerifyWindow->activateWindow();
    // Runs on every use of the command, so an already open window gets a new result.
    F.VerifyWindow->Check();
}

void TForm1::N12Click() {
    F.Form5->show();
    F.Form5->raise();
    F.Form5->activateWindow();
    F.Form5->FormActivate();
    F.St->Modified = true;
}

void TForm1::N17Click() {
    F.Form11->show();
    F.Form11->raise();
}

QStringList TForm1::HelpFileCandidates() {
    // The first path is relative to the program: from /opt/x/bin it leads to /opt/x/share. The
    // second joins VORNIK_HELP_DIR at compile time, so that macro has to be a string literal.
    const QString dir = QCoreApplication::applicationDirPath();
    // As installed beside the program, else in the source tree of a build.
    return {dir + "/../share/vornik/help/Vornik.html", QStringLiteral(VORNIK_HELP_DIR "/Vornik.html")};
}

void TForm1::N18Click() {
    const QStringList candidates = HelpFileCandidates();
    for (const QString& c : candidates) {
        // The candidates are tried in order, and the first that is a regular file is shown.
        if (!QFileInfo(c).isFile()) continue;
        // Created at first use and then reused; the main window owns it, and the window flag makes
        // the child a separate top-level window.
        if (!HelpWindow) {
            HelpWindow = new QTextBrowser(this);
            HelpWindow->setObjectName("HelpWindow");
            HelpWindow->setWindowFlag(Qt::Window);
            HelpWindow->setWindowTitle(QStringLiteral("Помощь"));
            HelpWindow->resize(800, 600);
        }
        // Made absolute so that the URL does not depend on the working directory.
        HelpWindow->setSource(QUrl::fromLocalFile(QFileInfo(c).absoluteFilePath()));
        HelpWindow->show();
        HelpWindow->raise();
        return;
    }
    // Only the installed location is named, with the ".." step folded away by cleanPath.
    Boxes::Warning(this, "Не найден файл справки "_cp + Cp(QDir::cleanPath(candidates.front())));
}

}  // namespace brenmar::ui
