// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/DatabaseWindow.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

#include "common/cp1251.h"
#include "common/error.h"

using namespace common::literals;

namespace vornik::ui {

namespace {

// Copies the loader's screen into the widgets and turns clicks and keys into loader choices. Act
// carries a choice: it applies it to the loader, lets Refresh copy the screen back and accepts the
// dialog once the loader reports itself closed. The window is also the loader's waiter: Wait runs
// a nested event loop until a statement has finished. During that time waiting_ makes Act drop
// choices, and stopAsked_ carries a wish to stop from the button or the close box to the polling
// timer.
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
    // Push buttons in a QDialog are auto-default, so Enter in one of the fields would press a
    // button. Switched off, Enter there starts no loader action.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The loader's list of values as the view reads it, converted only for the rows shown: a list
// of a million values is neither copied nor converted as a whole. The model keeps its own
// handle on the entries, so a list the loader replaces while a statement runs stays whole
// until the next refresh.
class ValueListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void Show(const db::ListEntries& list) {
        // The reset makes the view forget its current index and ask for the row count again, which
        // is why Refresh selects a row after each Show.
        beginResetModel();
        list_ = list;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat list: only the invisible root has rows, and an entry has no children.
        return parent.isValid() ? 0 : static_cast<int>(list_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 || static_cast<std::size_t>(index.row()) >= list_.size())
            return {};
        return Q(list_[static_cast<std::size_t>(index.row())]);
    }

private:
    db::ListEntries list_;
};

TForm8::TForm8(ShellState& state, db::IConnector& connector, QWidget* parent)
    : QDialog(parent), state_(state), loader_(state, connector), values_(new ValueListModel(this)) {
    loader_.SetWaiter(this);
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Загрузка фрейма из базы данных"));
    setFixedSize(780, 563);

    Edit2 = Make<QLineEdit>(this, "Edit2", 7, 7, 280, 21);
    Edit2->setReadOnly(true);
    Label1 = MakeLabel(this, "Label1", "Выберите значение параметра ", 33, 31);
    Edit1 = Make<QLineEdit>(this, "Edit1", 7, 52, 280, 21);
    Edit1->setReadOnly(true);
    // A line edit has no clicked signal, so the event filter watches for the mouse release.
    Edit1->installEventFilter(this);
    Label2 = MakeLabel(this, "Label2", "из списка значений", 78, 85);
    ListBox1 = Make<QListView>(this, "ListBox1", 7, 104, 280, 254);
    ListBox1->setModel(values_);
    // The view may take one row's size for all of them instead of measuring each, which matters
    // for very long lists.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->installEventFilter(this);
    Memo1 = Make<QPlainTextEdit>(this, "Memo1", 293, 7, 480, 351);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit4 = Make<QLineEdit>(this, "Edit4", 7, 368, 610, 21);
    Edit4->setReadOnly(true);
    Button5 = MakeButton(this, "Button5", "&Прервать", 623, 368, 90, 21);
    Button5->hide();
    Button2 = MakeButton(this, "Button2", "&Читать параметры из БД", 7, 395, 170, 21);
    Label3 = MakeLabel(this, "Label3", "Прочитано:", 182, 398);
    Edit3 = Make<QLineEdit>(this, "Edit3", 280, 395, 46, 21);
    Button3 = MakeButton(this, "Button3", "&OK", 332, 395, 60, 21);
    Button4 = MakeButton(this, "Button4", "&Отмена", 403, 395, 70, 21);
    Button1 = MakeButton(this, "Button1", "&Закрыть", 507, 395, 70, 21);
    Label4 = MakeLabel(this, "Label4", "Фрейм:", 24, 440);
    Edit5 = Make<QLineEdit>(this, "Edit5", 160, 432, 449, 21);
    Label5 = MakeLabel(this, "Label5", "Слот:", 24, 472);
    Edit6 = Make<QLineEdit>(this, "Edit6", 160, 472, 449, 21);
    Label6 = Make<QLabel>(this, "Label6", 7, 510, 766, 42);
    Label6->setWordWrap(true);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The pixel sizes of the design, widened only where a Qt font needs more room.
    ListBox1->setFocus();
    connect(ListBox1, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { Act({db::LoaderChoice::Kind::Choose, index.row()}); });
    connect(Button5, &QPushButton::clicked, this, [this] { stopAsked_ = true; });
    connect(Button2, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Read, -1}); });
    connect(Button3, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Ok, -1}); });
    connect(Button4, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Cancel, -1}); });
    connect(Button1, &QPushButton::clicked, this, [this] { Act({db::LoaderChoice::Kind::Close, -1}); });
}

TForm8::~TForm8() = default;

DatabaseResult TForm8::Run(const DatabaseRequest& request) {
    int source = -1;
    // Without a source description the method leaves before anything is shown or the loader is
    // touched.
    if (!state_.KnowledgeBase.Sources.Find(request.FrameName, source)) {
        DatabaseResult none;
        none.Unavailable = false;
        return none;
    }
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 780, 563));
    move(area.center() - rect().center());
    // The first statements run once the window is up, so a slow database can be stopped.
    loader_.ShowRequest(request);
    Refresh();
    // The zero timer fires once exec below is running its event loop. The request is captured by
    // value, and Refresh also follows a run-time error, so the window shows whatever state the
    // loader reached.
    QTimer::singleShot(0, this, [this, request] {
        try {
            loader_.Open(request);
        } catch (const common::RunTimeError& e) {
            state_.UI.ShowError(e.Message());
        }
        Refresh();
    });
    exec();
    return loader_.Result();
}

void TForm8::reject() {
    if (waiting_) {
        // Closing while a statement runs stops it first.
        stopAsked_ = true;
        return;
    }
    // The loader hears of the closing once: if its screen is already closed, no second Close is
    // applied.
    if (!loader_.Screen().Closed) loader_.Apply({db::LoaderChoice::Kind::Close, -1});
    QDialog::reject();
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    // The release is not consumed, so the field still handles it after the columns have been asked
    // for.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease) Act({db::LoaderChoice::Kind::ShowColumns, -1});
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on a row does the same as a double click. The key is consumed, so neither the list
        // nor the dialog handles it again; without a current row it passes on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListBox1->currentIndex().isValid()) {
            Act({db::LoaderChoice::Kind::Choose, ListBox1->currentIndex().row()});
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm8::Wait(const std::function<bool()>& finished, const std::function<void()>& cancel) {
    // A statement that is already finished needs no event loop, and the window's state stays
    // untouched.
    if (finished()) return;
    waiting_ = true;
    stopAsked_ = false;
    QElapsedTimer since;
    since.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    bool busy = false;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // A stop request only calls cancel; the loop goes on until finished() is true, so the
        // caller does not resume while the statement is still running. Clearing the flag first
        // gives one cancel for each tick that finds a request.
        if (stopAsked_) {
            stopAsked_ = false;
            cancel();
        }
        if (finished()) {
            loop.quit();
            return;
        }
        // A statement of 300 ms ends without the window changing. One of 800 ms turns it busy at
        // the first tick from 500 ms on, and busy remembers that this has to be undone after the
        // loop.
        if (!busy && since.elapsed() >= 500) {
            busy = true;
            ShowBusy(true);
        }
    });
    poll.start();
    loop.exec();
    if (busy) ShowBusy(false);
    waiting_ = false;
}

void TForm8::ShowBusy(bool busy) {
    // On the way back all six are enabled first, and the Refresh below then sets the Read, OK and
    // Cancel buttons to what the loader allows. The other order would enable buttons the loader
    // has switched off.
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Edit1, Button1, Button2, Button3, Button4})
        w->setEnabled(!busy);
    if (busy) {
        Label6->setText(QStringLiteral("Запрос к базе данных выполняется..."));
        Button5->show();
        Button5->setFocus();
        setCursor(Qt::BusyCursor);
    } else {
        Button5->hide();
        unsetCursor();
        Refresh();
    }
}

void TForm8::Act(const db::LoaderChoice& choice) {
    // A click while a statement runs waits for nothing: the window is busy.
    if (waiting_) return;
    // An error must not cross Qt's event loop: it ends this action in the error box.
    try {
        loader_.Apply(choice);
    } catch (const common::RunTimeError& e) {
        state_.UI.ShowError(e.Message());
    } catch (const std::exception& e) {
        state_.UI.ShowError(common::Utf8ToCp1251Lossy(e.what()));
    }
    // Runs after an error too, because the loader may have changed its screen before it failed.
    Refresh();
    if (loader_.Screen().Closed) accept();
}

void TForm8::Refresh() {
    const db::LoaderScreen& s = loader_.Screen();
    Edit1->setText(Q(s.Edit1));
    Edit2->setText(Q(s.Edit2));
    Edit3->setText(Q(s.Edit3));
    Edit4->setText(Q(s.Edit4));
    // setText leaves the cursor at the end, which would show the tail of a long statement instead
    // of its beginning.
    Edit4->setCursorPosition(0);
    Edit4->setToolTip(Edit4->text());  // a long statement is read whole here
    Edit5->setText(Q(s.Edit5));
    Edit6->setText(Q(s.Edit6));
    // The list is filled once per change.
    if (listVersion_ != s.ListVersion) {
        // With an unchanged version the model is left alone, so the row the user has selected
        // survives the refresh. A new list starts at its first row.
        listVersion_ = s.ListVersion;
        values_->Show(s.ListBox1);
        if (!s.ListBox1.empty()) ListBox1->setCurrentIndex(values_->index(0, 0));
    }
    QString memo;
    for (std::size_t i = 0; i < s.Memo1.size(); ++i) memo += (i ? QStringLiteral("\n") : QString()) + Q(s.Memo1[i]);
    // Setting the text again would throw the view back to the top, so an unchanged memo keeps its
    // scroll position.
    if (Memo1->toPlainText() != memo) Memo1->setPlainText(memo);
    Label6->setText(Q(s.Status));
    // While a statement runs these stay as ShowBusy left them.
    if (!waiting_) {
        ListBox1->setEnabled(true);
        Edit1->setEnabled(true);
        Button1->setEnabled(true);
    }
    Button2->setEnabled(s.Button2Enabled);
    Button3->setEnabled(s.Button3Enabled);
    Button4->setEnabled(s.Button4Enabled);
}

}  // namespace vornik::ui
