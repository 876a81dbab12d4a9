// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's main window: the text of the open knowledge base and the menu from which every
// command and window is reached. A command that fails shows the error box and leaves the
// model, the text and the flags as they were before the step that failed.
#include <QMainWindow>

class QAction;
class QFileDialog;
class QMenu;
class QTextBrowser;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::lingvar {
class TForm5;
}  // namespace brenmar::lingvar

namespace brenmar::ui {

class TForm2;
class TForm3;
class TForm4;
class TForm6;
class TForm9;
class TForm11;
class TTextArea;
class TVerifyWindow;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(EditorState& state, QWidget* parent = nullptr);

    // The windows its commands open, made after it (it is their parent) and handed to it once
    // they all exist.
    struct Windows {
        TForm2* Form2 = nullptr;
        TForm3* Form3 = nullptr;
        TForm4* Form4 = nullptr;
        lingvar::TForm5* Form5 = nullptr;
        TForm6* Form6 = nullptr;
        TForm9* Form9 = nullptr;
        TForm11* Form11 = nullptr;
        TVerifyWindow* VerifyWindow = nullptr;
    };
    void SetWindows(const Windows& windows) { W = windows; }

    // Opens a knowledge base by name (the program's argument); a missing file gives a warning.
    void OpenFile(const QString& path);
    // The same by the name's own bytes as the programs' text (common::PathFromNative), for a
    // name that a Qt string cannot hold (bytes that are no UTF-8).
    void OpenFile(const std::string& name);

    void N16Click();  // Новая
    void N2Click();   // Открыть
    void N19Click();  // Перезагрузить
    bool N3Click();   // Сохранить; true when the base was saved
    void N4Click();   // Печать
    void N9Click();   // Реквизиты базы знаний
    void N5Click();   // Выход (file menu)
    void N7Click();   // Фреймы
    void N14Click();  // Правила
    void N12Click();  // Лингвистические переменные
    void VerifyClick();  // Проверить базу знаний
    void N17Click();  // О программе
    void N18Click();  // Помощь
    void N10Click();  // Выход (menu bar)

    // Where the help document is looked for, first the folder beside the program.
    static QStringList HelpFileCandidates();

    // Opens a file of the "Последние файлы" list; a file no longer there leaves the list.
    void OpenRecent(const QString& path);
    // The caption, then " — " and the file name, with "*" while the base is modified.
    void UpdateTitle();
    // Shows the window at its remembered place and size, maximised the first time.
    void ShowAtStart();
    // Remembers the window's place and size.
    void SaveSettings();
    // The work not yet saved, beside the file: NAME.klb~ (the model), NAME.lvd~ (the
    // linguistic variables, when there are any) and NAME.txt~ (the text area, when it holds
    // edits not read into the model). Nothing when the base is not modified. The names written.
    QStringList WriteRecoveryCopy();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool LoadFromFile(const QString& path);
    bool LoadFromName(const std::string& name);
    // Asks whether to save changes; false when the user chose not to go on (or the save failed).
    bool MaySaveChanges();
    void SetText(const QString& text);
    void CloseWindow();
    void FillRecentMenu();
    void Opened(const QString& path);

    EditorState& St;
    Windows W;
    TTextArea* RichEdit1;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTextBrowser* HelpWindow = nullptr;
    QMenu* RecentMenu = nullptr;
    bool closing_ = false;
};

}  // namespace brenmar::ui
