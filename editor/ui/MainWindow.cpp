// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "editor/lingvar/LingvarList.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Model.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"
#include "editor/ui/AboutBox.h"
#include "editor/ui/BaseAttributes.h"
#include "editor/ui/BaseCheck.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/RuleBrowser.h"
#include "editor/ui/SavePrompt.h"
#include "editor/ui/TextArea.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Printing.h"
#include "editor/widgets/Settings.h"

namespace brenmar::ui {

using namespace common::literals;

namespace {

QFileDialog* KnowledgeBaseDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setDefaultSuffix(QStringLiteral("klb"));
    d->setNameFilter(QStringLiteral("База знаний(*.klb)"));
    d->setDirectory(QStringLiteral("."));
    return d;
}

// The chosen file of a dialog as the programs' text; any name the file system allows.
std::string ChosenPath(const QString& path) { return PathFromQt(path); }

// Shows a file dialog with the name preset to "*.klb"; the chosen path, or empty on cancel.
QString RunDialog(QFileDialog* dialog) {
    dialog->selectFile(QStringLiteral("*.klb"));
    if (ExecInLastFolder(dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

// The help window; Esc closes it.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) close();
        else QTextBrowser::keyPressEvent(e);
    }
};

const QString kCaption = QStringLiteral("Создание и редактирование базы знаний");

// The local knowledge base file a drag carries, or empty.
QString DraggedKnowledgeBase(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".klb"), Qt::CaseInsensitive))
            return url.toLocalFile();
    return {};
}

}  // namespace

TForm1::TForm1(EditorState& state, QWidget* parent) : QMainWindow(parent), St(state) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    // No line is ever wrapped: one text line is one file line.
    RichEdit1 = new TTextArea(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->installEventFilter(this);
    RichEdit1->hide();
    setCentralWidget(RichEdit1);
    connect(RichEdit1, &TTextArea::textChanged, this, [this] {
        const bool was = St.Modified;
        St.Modified = true;
        St.TextEdited = true;
        if (!was) UpdateTitle();
    });

    OpenDialog1 = KnowledgeBaseDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
    SaveDialog1 = KnowledgeBaseDialog(this, "SaveDialog1", QFileDialog::AcceptSave);

    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // Every command ends by showing in the title whether the base is now modified.
    auto item = [this](QWidget* menu, const char* name, const QString& caption, void (TForm1::*handler)(),
                       const QKeySequence& keys = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, handler] {
            RunCommand(this, [this, handler] { (this->*handler)(); });
            UpdateTitle();
        });
        menu->addAction(a);
        return a;
    };
    auto menu = [&](const char* name, const QString& caption) {
        auto* m = MainMenu1->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString::fromLatin1(name) + "Menu");
        return m;
    };
    // The captions as described, with a letter for Alt (the underline is all that differs).
    QMenu* N1 = menu("N1", QStringLiteral("&База знаний"));
    item(N1, "N16", QStringLiteral("&Новая"), &TForm1::N16Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    item(N1, "N2", QStringLiteral("&Открыть"), &TForm1::N2Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    RecentMenu = N1->addMenu(QStringLiteral("Последние &файлы"));
    RecentMenu->setObjectName("RecentFiles");
    item(N1, "N19", QStringLiteral("Пе&резагрузить"), &TForm1::N19Click);
    auto* save = new QAction(QStringLiteral("&Сохранить"), this);
    save->setObjectName("N3");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { N3Click(); });
        UpdateTitle();
    });
    N1->addAction(save);
    item(N1, "N4", QStringLiteral("&Печать"), &TForm1::N4Click, QKeySequence(Qt::CTRL | Qt::Key_P));
    item(N1, "N9", QStringLiteral("Ре&квизиты базы знаний"), &TForm1::N9Click);
    // The check of the base as it would be saved, in a window of its own.
    item(N1, "VerifyAction", QStringLiteral("Пров&ерить базу знаний"), &TForm1::VerifyClick, QKeySequence(Qt::Key_F7));
    item(N1, "N5", QStringLiteral("&Выход"), &TForm1::N5Click);
    QMenu* N6 = menu("N6", QStringLiteral("&Фреймы"));
    item(N6, "N7", QStringLiteral("&Открыть для редактирования или создать новый"), &TForm1::N7Click);
    QMenu* N11 = menu("N11", QStringLiteral("П&равила"));
    item(N11, "N14", QStringLiteral("&Открыть для редактирования"), &TForm1::N14Click);
    QMenu* N8 = menu("N8", QStringLiteral("&Лингвистические переменные"));
    item(N8, "N12", QStringLiteral("&Открыть для редактирования или создать новую"), &TForm1::N12Click);
    item(MainMenu1, "N17", QStringLiteral("&О программе"), &TForm1::N17Click);
    // F1 also from the windows that are not modal (the rule browser, the variable windows).
    item(MainMenu1, "N18", QStringLiteral("По&мощь"), &TForm1::N18Click, QKeySequence(Qt::Key_F1))
        ->setShortcutContext(Qt::ApplicationShortcut);
    // Ctrl+Q is the exit that asks only when there is something to save.
    item(MainMenu1, "N10", QStringLiteral("&Выход"), &TForm1::N10Click, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // F10 opens the first menu, as in other programs of the desktop.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName("MenuKey");
    connect(f10, &QShortcut::activated, this, [this, MainMenu1, N1] {
        MainMenu1->setFocus(Qt::MenuBarFocusReason);
        MainMenu1->setActiveAction(N1->menuAction());
    });
    FillRecentMenu();

    // A knowledge base dropped on the window, text area included, is opened.
    setAcceptDrops(true);
    if (QWidget* c = centralWidget()) {
        c->installEventFilter(this);
        for (QWidget* w : c->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    resize(1000, 700);
    UpdateTitle();
}

void TForm1::UpdateTitle() {
    const EditorState& st = St;
    QString title = kCaption;
    if (!st.KBFileName.empty()) title += QStringLiteral(" — ") + QFileInfo(PathToQt(st.KBFileName)).fileName();
    if (st.Modified) title += QChar('*');
    if (title != windowTitle()) setWindowTitle(title);
}

void TForm1::FillRecentMenu() {
    RecentMenu->clear();
    const QStringList files = Remembered::RecentFiles();
    int n = 0;
    for (const QString& path : files) {
        ++n;
        QString shown = path;
        shown.replace(QChar('&'), QStringLiteral("&&"));
        auto* a = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(shown));
        a->setObjectName(QStringLiteral("RecentFile%1").arg(n));
        connect(a, &QAction::triggered, this, [this, path] {
            RunCommand(this, [&] { OpenRecent(path); });
            UpdateTitle();
        });
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TForm1::Opened(const QString& path) {
    Remembered::AddRecentFile(path);
    FillRecentMenu();
    UpdateTitle();
}

void TForm1::OpenRecent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        Remembered::RemoveRecentFile(path);
        FillRecentMenu();
        Boxes::Warning(this, "Файл "_cp + PathFromQt(path) + " не найден; он убран из списка последних файлов"_cp);
        return;
    }
    if (!MaySaveChanges()) return;
    LoadFromFile(path);
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    if (!DraggedKnowledgeBase(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
    const QString path = DraggedKnowledgeBase(e->mimeData());
    if (path.isEmpty()) return;
    e->acceptProposedAction();
    // Opened after the drop has ended, so the save prompt does not hold the program it came from.
    QTimer::singleShot(0, this, [this, path] {
        RunCommand(this, [&] {
            if (MaySaveChanges()) LoadFromFile(path);
        });
        UpdateTitle();
    });
}

void TForm1::ShowAtStart() {
    const QByteArray saved = Remembered::Geometry(objectName());
    if (!saved.isEmpty() && restoreGeometry(saved)) show();
    else showMaximized();
}

void TForm1::SaveSettings() { Remembered::SetGeometry(objectName(), saveGeometry()); }

QStringList TForm1::WriteRecoveryCopy() {
    const EditorState& st = St;
    if (!st.Modified) return {};
    // A base never saved has no folder of its own: its copy goes to the home folder.
    const std::string base =
        st.KBFileName.empty() ? PathFromQt(QDir::home().filePath(QStringLiteral("Новая база знаний.klb"))) : st.KBFileName;
    QStringList written;
    auto write = [&](const std::string& name, const std::string& content) {
        common::WriteFileSafely(name, content);
        written << PathToQt(name);
    };
    write(base + "~", KnowledgeBaseText(st));
    if (!st.Lingvars.empty()) write(LingvFileName(base) + "~", LingvText(st));
    if (st.TextEdited) write(common::ChangeFileExt(base, ".txt") + "~", common::JoinCrLf(RichEdit1->Lines()));
    return written;
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    // A knowledge base dragged over the text area is the window's, not text to insert.
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        if (!DraggedKnowledgeBase(d->mimeData()).isEmpty()) {
            if (e->type() == QEvent::Drop) dropEvent(d);
            else d->acceptProposedAction();
            return true;
        }
    }
    // Enter alone does not break a line (it belongs to the window); Ctrl+Enter does.
    if (watched == RichEdit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier) RichEdit1->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::SetText(const QString& text) {
    const QSignalBlocker block(RichEdit1);
    RichEdit1->setPlainText(text);
}

bool TForm1::LoadFromFile(const QString& path) { return LoadFromName(ChosenPath(path)); }

bool TForm1::LoadFromName(const std::string& name) {
    EditorState& st = St;
    const QString path = PathToQt(name);
    // The file is read and decoded before anything changes, so a file that cannot be read
    // leaves the text, the file name and Modified as they were.
    std::string bytes;
    const std::string completed = common::CompleteInterruptedSave(name);
    if (!completed.empty()) Boxes::Message(this, completed);
    const QFileInfo info(path);
    if (info.isDir()) throw common::RunTimeError("Не удалось прочитать файл "_cp + name + ": это каталог"_cp);
    if (!common::ReadFileBytes(name, bytes)) {
        const std::string reason = !info.exists()     ? ": нет такого файла"_cp
                                   : !info.isReadable() ? ": отказано в доступе"_cp
                                                        : std::string();
        throw common::RunTimeError("Не удалось прочитать файл "_cp + name + reason);
    }
    std::string warning;
    std::vector<std::string> lines = common::DecodeTextLines(bytes, name, &warning);
    bytes = std::string();
    if (!warning.empty()) Boxes::Warning(this, warning);
    st.Modified = false;
    RichEdit1->show();
    st.KBFileName = name;
    {
        const QSignalBlocker block(RichEdit1);
        RichEdit1->SetLines(std::move(lines));
    }
    st.HasLingvarSlots = false;
    // The reader walks the text area's own lines.
    LoadBase(st, RichEdit1->Lines());
    W.Form5->ModelReplaced();
    if (st.HasLingvarSlots) LoadLingv(st);
    Opened(path);
    return true;
}

void TForm1::OpenFile(const QString& path) { OpenFile(PathFromQt(path)); }

void TForm1::OpenFile(const std::string& name) {
    if (!common::FileExists(name)) {
        Boxes::Warning(this, "Не найден файл "_cp + name);
        return;
    }
    RunCommand(this, [&] { LoadFromName(name); });
    UpdateTitle();
}

bool TForm1::MaySaveChanges() {
    if (!St.Modified) return true;
    switch (W.Form9->Ask()) {
        case TForm9::Yes: return N3Click();
        case TForm9::No: return true;
        case TForm9::Cancel: return false;
    }
    return false;
}

void TForm1::N16Click() {
    EditorState& st = St;
    if (!MaySaveChanges()) return;
    st.Modified = false;
    st.Frames.clear();
    W.Form4->ForNewBase = true;
    W.Form4->exec();
    W.Form4->ForNewBase = false;
    SetText(QString());
    st.Rules.clear();
    st.Lingvars.clear();
    st.Sources.clear();
    st.Comments.clear();
    st.CurrentLingv.reset();
    st.CurrentTerm.reset();
    st.CurrentSlot.reset();
    W.Form5->ModelReplaced();
    st.Modified = false;
}

void TForm1::N2Click() {
    if (!MaySaveChanges()) return;
    const QString path = RunDialog(OpenDialog1);
    if (path.isEmpty()) return;
    LoadFromFile(path);
}

void TForm1::N19Click() {
    EditorState& st = St;
    SaveDialog1->selectFile(QStringLiteral("*.klb"));
    if (!st.TextEdited) return;
    const QString path = RunDialog(SaveDialog1);
    if (path.isEmpty()) return;
    const std::vector<std::string>& lines = RichEdit1->Lines();
    st.KBFileName = ChosenPath(path);
    std::string content = common::JoinCrLf(lines);
    // The text area holds no line after the last line end of a file.
    if (lines.size() > 1 && lines.back().empty()) content.resize(content.size() - 2);
    common::WriteFileSafely(st.KBFileName, content);
    SaveLingv(st);
    LoadBase(st, lines);
    W.Form5->ModelReplaced();
    if (st.HasLingvarSlots) LoadLingv(st);
    st.TextEdited = false;
    Opened(path);
}

bool TForm1::N3Click() {
    const QString path = RunDialog(SaveDialog1);
    if (path.isEmpty()) return false;
    const bool saved = RunCommand(this, [&] { SaveBase(St, ChosenPath(path)); });
    if (saved) Opened(path);
    return saved;
}

void TForm1::N4Click() { PrintText(this, RichEdit1->toPlainText(), QStringLiteral("База знаний")); }

void TForm1::N9Click() {
    W.Form4->ForNewBase = false;
    W.Form4->show();
    W.Form4->raise();
    W.Form4->activateWindow();
}

void TForm1::CloseWindow() {
    closing_ = true;
    close();
    closing_ = false;
}

void TForm1::N5Click() {
    // "Отмена" keeps the window open, and so does a "Да" whose save did not happen: closing
    // would lose the changes.
    switch (W.Form9->Ask()) {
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
        SaveSettings();
        e->accept();
    } else {
        e->ignore();
    }
}

void TForm1::N7Click() {
    while (W.Form2->Choose()) {
        W.Form3->exec();
        St.Modified = true;
    }
}

void TForm1::N14Click() {
    St.CurrentRuleNumber = St.Rules.empty() ? 0 : 1;
    W.Form6->show();
    W.Form6->raise();
    W.Form6->activateWindow();
    W.Form6->FormActivate();
    St.Modified = true;
}

void TForm1::VerifyClick() {
    W.VerifyWindow->show();
    W.VerifyWindow->raise();
    W.VerifyWindow->activateWindow();
    W.VerifyWindow->Check();
}

void TForm1::N12Click() {
    W.Form5->show();
    W.Form5->raise();
    W.Form5->activateWindow();
    W.Form5->FormActivate();
    St.Modified = true;
}

void TForm1::N17Click() {
    W.Form11->show();
    W.Form11->raise();
}

QStringList TForm1::HelpFileCandidates() {
    const QString dir = QCoreApplication::applicationDirPath();
    // As installed beside the program, else in the source tree of a build.
    return {dir + "/../share/vornik/help/Brenmar.html", QStringLiteral(VORNIK_HELP_DIR "/Brenmar.html")};
}

void TForm1::N18Click() {
    const QStringList candidates = HelpFileCandidates();
    for (const QString& c : candidates) {
        if (!QFileInfo(c).isFile()) continue;
        if (!HelpWindow) {
            HelpWindow = new HelpBrowser(this);
            HelpWindow->setObjectName("HelpWindow");
            HelpWindow->setWindowFlag(Qt::Window);
            HelpWindow->setWindowTitle(QStringLiteral("Помощь"));
            HelpWindow->resize(800, 600);
            HelpWindow->setOpenExternalLinks(true);
            KeepPlace(HelpWindow);
        }
        HelpWindow->setSource(QUrl::fromLocalFile(QFileInfo(c).absoluteFilePath()));
        HelpWindow->show();
        HelpWindow->raise();
        return;
    }
    Boxes::Warning(this, "Не найден файл справки "_cp + PathFromQt(QDir::cleanPath(candidates.front())));
}

}  // namespace brenmar::ui
