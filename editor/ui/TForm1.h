#pragma once
// The editor's main window: the text of the open knowledge base and the menu from which every
// command and window is reached. A command that fails shows the error box and leaves the
// model, the text and the flags as they were before the step that failed.
#include <QMainWindow>

class QAction;
class QFileDialog;
class QPlainTextEdit;
class QTextBrowser;

namespace brenmar::ui {

struct Forms;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(Forms& forms, QWidget* parent = nullptr);

    // Opens a knowledge base by name (the program's argument); a missing file gives a warning.
    void OpenFile(const QString& path);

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

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool LoadFromFile(const QString& path);
    // Asks whether to save changes; false when the user chose not to go on (or the save failed).
    bool MaySaveChanges();
    void SetText(const QString& text);
    std::vector<std::string> TextLines(bool strict) const;
    void ReadModelFromText();
    void CloseWindow();

    Forms& F;
    QPlainTextEdit* RichEdit1;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTextBrowser* HelpWindow = nullptr;
    bool closing_ = false;
};

}  // namespace brenmar::ui
