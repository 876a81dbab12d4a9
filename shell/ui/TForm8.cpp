/*
 * Runs the dialog that loads a frame from a database, as a thin view over loader_, which holds the
 * state and does the work. Widget signals become LoaderChoice values for Act, which applies them,
 * has Refresh copy the loader's screen into the widgets and closes the dialog once that screen is
 * Closed. Text flows from the loader to the widgets; what they contain is not read back here.
 * RunDatabaseLoader builds a connector and a form for each request and returns the loader's
 * result.
 */
#include "shell/ui/TForm8.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

#include "common/cp1251.h"
#include "common/error.h"
#include "shell/db/QtDatabase.h"

using namespace common::literals;

namespace vornik::ui {

namespace {

QString Q(const std::string& cp1251) { return QString::fromUtf8(common::Cp1251ToUtf8(cp1251)); }

template <class W>
W* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* utf8, int x, int y) {
    QLabel* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* utf8, int x, int y, int w, int h) {
    QPushButton* button = Make<QPushButton>(parent, name, x, y, w, h);
    button->setText(QString::fromUtf8(utf8));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit could
    // then press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TForm8::TForm8(ShellState& state, db::IConnector& connector, QWidget* parent)
    : QDialog(parent), state_(state), loader_(state, connector) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Загрузка фрейма из базы данных"));
    setFixedSize(780, 563);

    Edit2 = Make<QLineEdit>(this, "Edit2", 7, 7, 280, 21);
    Edit2->setReadOnly(true);
    Label1 = MakeLabel(this, "Label1", "Выберите значение параметра ", 33, 31);
    Edit1 = Make<QLineEdit>(this, "Edit1", 7, 52, 280, 21);
    Edit1->setReadOnly(true);
    // QLineEdit has no clicked signal, so the filter is what turns a click on this read-only field
    // into the ShowColumns choice.
    Edit1->installEventFilter(this);
    Label2 = MakeLabel(this, "Label2", "из списка значений", 78, 85);
    ListBox1 = Make<QListWidget>(this, "ListBox1", 7, 104, 280, 254);
    Memo1 = Make<QPlainTextEdit>(this, "Memo1", 293, 7, 480, 351);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit4 = Make<QLineEdit>(this, "Edit4", 7, 368, 610, 21);
    Button2 = MakeButton(this, "Button2", "Читать параметры из БД", 7, 395, 170, 21);
    Label3 = MakeLabel(this, "Label3", "Прочитано:", 182, 398);
    Edit3 = Make<QLineEdit>(this, "Edit3", 280, 395, 46, 21);
    Button3 = MakeButton(this, "Button3", "OK", 332, 395, 60, 21);
    Button4 = MakeButton(this, "Button4", "Отмена", 403, 395, 70, 21);
    Button1 = MakeButton(this, "Button1", "Закрыть", 507, 395, 70, 21);
    Label4 = MakeLabel(this, "Label4", "Фрейм:", 24, 440);
    Edit5 = Make<QLineEdit>(this, "Edit5", 160, 432, 449, 21);
    Label5 = MakeLabel(this, "Label5", "Слот:", 24, 472);
    Edit6 = Make<QLineEdit>(this, "Edit6", 160, 472, 449, 21);

    // The pixel sizes of the design, widened only where a Qt font needs more room.
    ListBox1->setFocus();
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The row is taken from the item before Act runs, because Refresh clears the list and
        // deletes the item. Choices without a row pass -1.
        Act({db::LoaderChoice::Kind::Choose, ListBox1->row(item)});
    });
    connect(Button2, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Read, -1}); });
    connect(Button3, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Ok, -1}); });
    connect(Button4, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Cancel, -1}); });
    connect(Button1, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Close, -1}); });
}

DatabaseResult TForm8::Run(const DatabaseRequest& request) {
    if (!loader_.Open(request)) {
        DatabaseResult none;
        none.Unavailable = false;
        return none;
    }
    Refresh();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 780, 563));
    // Centres the dialog over the parent's window, else on the primary screen, else in a fixed
    // area. Over a 1000 by 800 window at (100, 100) the centres are (599, 499) and (389, 281), so
    // the dialog moves to (210, 218).
    move(area.center() - rect().center());
    exec();
    return loader_.Result();
}

// Escape and the window's close button arrive here without passing through Act, so the loader is
// told to close first. The Closed test keeps it from being told twice. Run ignores what exec
// returns and takes the result from the loader either way.
void TForm8::reject() {
    if (!loader_.Screen().Closed) loader_.Apply({db::LoaderChoice::Kind::Close, -1});
    QDialog::reject();
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease) Act({db::LoaderChoice::Kind::ShowColumns, -1});
    return QDialog::eventFilter(watched, event);
}

// Refresh also runs after an error, so the widgets show the state the loader was left in, and the
// dialog stays open unless that state is Closed. Texts from standard exceptions are converted
// because ShowError is given cp1251, as with the program's own errors.
void TForm8::Act(const db::LoaderChoice& choice) {
    // An error must not cross Qt's event loop: it ends this action in the error box.
    try {
        loader_.Apply(choice);
    } catch (const common::RunTimeError& e) {
        state_.UI.ShowError(e.Message());
    } catch (const std::exception& e) {
        state_.UI.ShowError(common::Utf8ToCp1251Lossy(e.what()));
    }
    Refresh();
    if (loader_.Screen().Closed) accept();
}

void TForm8::Refresh() {
    const db::LoaderScreen& s = loader_.Screen();
    Edit1->setText(Q(s.Edit1));
    Edit2->setText(Q(s.Edit2));
    Edit3->setText(Q(s.Edit3));
    Edit4->setText(Q(s.Edit4));
    Edit4->setCursorPosition(0);
    Edit4->setToolTip(Edit4->text());  // a long statement is read whole here
    Edit5->setText(Q(s.Edit5));
    Edit6->setText(Q(s.Edit6));
    ListBox1->clear();
    for (const std::string& v : s.ListBox1) ListBox1->addItem(Q(v));
    QString memo;
    // The line break is put before every line but the first, decided by index and not by an empty
    // memo, so empty lines at the start are kept.
    for (std::size_t i = 0; i < s.Memo1.size(); ++i) memo += (i ? QStringLiteral("\n") : QString()) + Q(s.Memo1[i]);
    Memo1->setPlainText(memo);
    Button2->setEnabled(s.Button2Enabled);
    Button3->setEnabled(s.Button3Enabled);
    Button4->setEnabled(s.Button4Enabled);
}

DatabaseResult RunDatabaseLoader(ShellState& state, const DatabaseRequest& request, QWidget* parent) {
    // Declared before the form so that it is destroyed after it: the form's loader was constructed
    // with a reference to this connector.
    db::QtConnector connector;
    TForm8 form(state, connector, parent);
    return form.Run(request);
}

}  // namespace vornik::ui
