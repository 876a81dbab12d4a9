// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lingvar/MembershipEditor.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/numbers.h"
#include "editor/lingvar/Placed.h"
#include "editor/model/LingvEditing.h"
#include "editor/model/LingvFile.h"
#include "editor/widgets/Boxes.h"

namespace brenmar::lingvar {

using namespace common::literals;
using ui::Boxes;
using ui::Cp;
using ui::Q;
using ui::RunCommand;

namespace {

// Grades run from 0 to 100 upwards while image rows count downwards, so both directions of the
// conversion subtract from this height: grade 50 is row 198 - 99 = 99.
constexpr int H = PaintBox::Height;

// Columns between the sampled points: the drawing spans 360 columns from column 3. More points
// than columns still get a column each, so no two points share one.
int ColumnStep(long long points) { return points > 0 ? std::max(1, static_cast<int>(360 / points)) : 1; }

}  // namespace

// The image has the size of the widget, so mouse positions are image coordinates without any
// conversion. Mouse tracking delivers moves with no button held, which is how drawing works here.
// The opaque attribute holds because paintEvent covers the whole area. A new QImage has undefined
// contents, hence the fill.
PaintBox::PaintBox(QWidget* parent) : QWidget(parent), Image(Width, Height, QImage::Format_RGB32) {
    setObjectName("PaintBox1");
    setFixedSize(Width, Height);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Image.fill(Qt::white);
}

// Antialiasing has to stay off: IsRed compares with pure red exactly, and blended edge pixels
// would be visible but not sampled. The position is the top left corner of the dot, and the
// painter clips whatever falls outside the image. The dot goes into Image, while update() only
// asks for a repaint.
void PaintBox::Dot(int x, int y) {
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 0, 0), 3));
    p.drawEllipse(QRect(x, y, 3, 3));
    update();
}

void PaintBox::Clear() {
    Image.fill(Qt::white);
    update();
}

// The bounds are tested first because QImage::pixel has no defined result outside the image.
// Forming relies on this: with many points its columns can run past the right edge, and those
// simply read as not drawn.
bool PaintBox::IsRed(int x, int y) const {
    return x >= 0 && y >= 0 && x < Image.width() && y < Image.height() && Image.pixel(x, y) == qRgb(255, 0, 0);
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Image);
}

// One dot per move event, so a quick stroke leaves gaps between dots. Forming allows for small
// ones by looking at up to three neighbouring columns.
void PaintBox::mouseMoveEvent(QMouseEvent* e) {
    if (DrawingMode) Dot(e->position().toPoint().x(), e->position().toPoint().y());
}

void PaintBox::contextMenuEvent(QContextMenuEvent* e) {
    if (PopupMenu1) PopupMenu1->popup(e->globalPos());
}

// The state is held by reference and has to outlive the dialog. Fields are created before the
// labels that name them as buddies. The name boxes write straight into the current variable and
// term, so there is no separate step that applies them.
TFuzzy::TFuzzy(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Fuzzy");
    setWindowTitle(QStringLiteral("Редактирование лингвистической переменной"));
    NameFV = NamedEdit(this, "NameFV", 158, 24);
    Edit1 = NamedEdit(this, "Edit1", 150, 24);
    Edit1->setToolTip(QStringLiteral("Символьное значение линвистической переменной"));
    Button5 = NamedButton(this, "Button5", QStringLiteral("<"), 31, 31, QStringLiteral("Перебор значений переменной"));
    Button6 = NamedButton(this, "Button6", QStringLiteral(">"), 30, 31, QStringLiteral("Перебор значений переменной"));
    Button5->setFixedSize(31, 31);
    Button6->setFixedSize(30, 31);
    Label9 = NamedLabel(this, "Label9", QStringLiteral("0"));
    QFont big = Label9->font();
    big.setPixelSize(19);
    Label9->setFont(big);
    Label9->setMinimumWidth(30);
    Edit4 = NamedEdit(this, "Edit4", 56, 24);
    Edit2 = NamedEdit(this, "Edit2", 56, 24);
    Edit3 = NamedEdit(this, "Edit3", 56, 24);
    // The drawing area keeps its size: the sampling counts in its pixels.
    PaintBox1 = new PaintBox(this);
    PaintBox1->setToolTip(QStringLiteral("Для управления рисованием функции\nпринадлежности используйте правую кнопку мыши"));
    // With the focus, the menu key (or Shift+F10) opens the drawing's pop-up menu.
    PaintBox1->setFocusPolicy(Qt::StrongFocus);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    Button7 = NamedButton(this, "Button7", QStringLiteral("&Начать формирование нового значения"), 287, 30,
                          QStringLiteral("Формируется новое символьной значение"));
    Button3 = NamedButton(this, "Button3", QStringLiteral("&Очистить значение"), 154, 30,
                          QStringLiteral("Аннулирует все значения функции принадлежности\nи очищает рисунок"));
    Button1 = NamedButton(this, "Button1", QStringLiteral("&Формирование описание значения"), 257, 31,
                          QStringLiteral("Формирование значений функции принадлежности"));
    Button4 = NamedButton(this, "Button4", QStringLiteral("&Удалить все значения"), 169, 31,
                          QStringLiteral("Удаляются все значения переменной"));
    Button2 = NamedButton(this, "Button2", QStringLiteral("&Выход"), 84, 31);

    // The names and the drawing with its buttons on the left, the scale and the grades on the
    // right; the grade list grows with the window.
    auto* names = new QGridLayout;
    names->addWidget(NamedLabel(this, "Label1", QStringLiteral("Наи&менование переменной"), NameFV), 0, 0);
    names->addWidget(NamedLabel(this, "Label4", QStringLiteral("&Значение переменной"), Edit1), 0, 1);
    auto* terms = new QHBoxLayout;
    terms->addWidget(Button5);
    terms->addWidget(Button6);
    terms->addWidget(Label9);
    names->addLayout(terms, 0, 2, 2, 1, Qt::AlignBottom);
    names->addWidget(NameFV, 1, 0);
    names->addWidget(Edit1, 1, 1);
    names->setColumnStretch(1, 1);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(Button7);
    row1->addWidget(Button3);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(Button1);
    row2->addWidget(Button4);
    auto* left = new QVBoxLayout;
    left->addLayout(names);
    left->addWidget(PaintBox1);
    left->addLayout(row1);
    left->addLayout(row2);
    left->addWidget(NamedLabel(this, "Label8", QStringLiteral("Включение и выключение режима рисования с помощью правой кнопки мыши")));
    left->addStretch();
    auto* scale = new QGridLayout;
    scale->addWidget(NamedLabel(this, "Label7", QStringLiteral("Шкала переменной")), 0, 0, 1, 2);
    scale->addWidget(NamedLabel(this, "Label3", QStringLiteral("&Кол-во точек"), Edit4), 1, 0);
    scale->addWidget(Edit4, 1, 1);
    scale->addWidget(NamedLabel(this, "Label5", QStringLiteral("M&in"), Edit2), 2, 0);
    scale->addWidget(Edit2, 2, 1);
    scale->addWidget(NamedLabel(this, "Label6", QStringLiteral("M&ax"), Edit3), 3, 0);
    scale->addWidget(Edit3, 3, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(scale);
    right->addWidget(NamedLabel(this, "Label2", QStringLiteral("Функция п&ринадлежности"), ListBox1));
    right->addWidget(ListBox1, 1);
    right->addWidget(Button2, 0, Qt::AlignRight);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addLayout(left);
    lay->addLayout(right, 1);
    resize(698, 421);
    QWidget* order[] = {NameFV, Edit1, Button5, Button6, Edit4, Edit2, Edit3, PaintBox1, ListBox1,
                        Button7, Button3, Button1, Button4, Button2};
    // Links each control to the one before it, so the array alone decides the Tab order. A new
    // control that takes the focus needs a place in it.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    auto* menu = new QMenu(this);
    menu->setObjectName("PopupMenu1");
    PaintBox1->PopupMenu1 = menu;
    // This helper captures by reference and is used only inside the constructor. The slot it
    // connects outlives the constructor and therefore copies this and fn.
    auto menuItem = [&](const char* name, const QString& caption, void (TFuzzy::*fn)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); });
    };
    menuItem("N1", QStringLiteral("&Рисовать"), &TFuzzy::N1Click);
    menuItem("N2", QStringLiteral("&Отключить рисование"), &TFuzzy::N2Click);
    menuItem("N3", QStringLiteral("О&чистить"), &TFuzzy::N3Click);
    menuItem("N4", QStringLiteral("О &программе"), &TFuzzy::N4Click);

    // Gives a slot that owns copies of this and the method pointer, so it stays valid after the
    // constructor returns. Button handlers go through RunCommand just as the menu items do.
    auto cmd = [this](void (TFuzzy::*fn)()) { return [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); }; };
    connect(Button1, &QPushButton::clicked, this, cmd(&TFuzzy::Button1Click));
    connect(Button2, &QPushButton::clicked, this, cmd(&TFuzzy::Button2Click));
    connect(Button3, &QPushButton::clicked, this, cmd(&TFuzzy::Button3Click));
    connect(Button4, &QPushButton::clicked, this, cmd(&TFuzzy::Button4Click));
    connect(Button5, &QPushButton::clicked, this, cmd(&TFuzzy::Button5Click));
    connect(Button6, &QPushButton::clicked, this, cmd(&TFuzzy::Button6Click));
    connect(Button7, &QPushButton::clicked, this, cmd(&TFuzzy::Button7Click));
    // textChanged also fires when code calls setText or clear, not only on typing. CurrentLingv
    // must therefore already be the intended variable when NameFV is changed, or the text lands in
    // the wrong one.
    connect(NameFV, &QLineEdit::textChanged, this, [this] {
        if (St.CurrentLingv) St.CurrentLingv->Name = Cp(NameFV->text());
    });
    // The same rule holds for Edit1 and CurrentTerm, which is why the methods below set
    // CurrentTerm first and the box second.
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        if (St.CurrentTerm) St.CurrentTerm->Name = Cp(Edit1->text());
    });
}

// Term numbers count from 1 as Label9 shows them, so number 1 is Terms[0]. Gives null without a
// current variable and for a number outside 1 to the count of terms.
Ref<tvalue> TFuzzy::TermAt(int number) const {
    if (!St.CurrentLingv || number < 1 || number > static_cast<int>(St.CurrentLingv->Terms.size())) return nullptr;
    return St.CurrentLingv->Terms[static_cast<std::size_t>(number - 1)];
}

// Clearing passes through the textChanged handlers, so a variable or term that is current at this
// moment has its name emptied along with the box.
void TFuzzy::ClearNames() {
    NameFV->clear();
    Edit1->clear();
}

// Needs a current variable, which is dereferenced unchecked. Without points the three scale boxes
// keep their earlier text. The picture and CurrentTermNumber are left alone; FormActivate brings
// the picture up to date.
void TFuzzy::Fill() {
    const TLingv& v = *St.CurrentLingv;
    NameFV->setText(Q(v.Name));
    if (!v.Points.empty()) {
        Edit2->setText(Q(common::FloatToStr(v.Points.front(), St.Locale)));
        Edit3->setText(Q(common::FloatToStr(v.Points.back(), St.Locale)));
        Edit4->setText(QString::number(v.Points.size()));
    }
    // Set before Edit1 is filled: the handler of that box writes its text into CurrentTerm, and
    // the term left behind would otherwise take the name of this one.
    St.CurrentTerm = v.Terms.empty() ? nullptr : v.Terms.front();
    Edit1->setText(St.CurrentTerm ? Q(St.CurrentTerm->Name) : QString());
    ListBox1->clear();
    if (St.CurrentTerm)
        for (double g : St.CurrentTerm->Grades) ListBox1->addItem(Q(common::FloatToStr(g, St.Locale)));
}

void TFuzzy::Open() {
    show();
    raise();
    activateWindow();
    // Activation runs when the list window opens the editor, not on every change of focus, so
    // a drawing survives a visit to another window.
    FormActivate();
}

void TFuzzy::FormActivate() {
    PaintBox1->DrawingMode = false;
    // A number that names no term leaves CurrentTerm as it was, for example the first term chosen
    // by Fill. SwitchToTerm differs here and sets null.
    if (Ref<tvalue> t = TermAt(St.CurrentTermNumber)) St.CurrentTerm = t;
    Edit1->setText(St.CurrentTerm ? Q(St.CurrentTerm->Name) : QString());
    Label9->setText(QString::number(St.CurrentTermNumber));
    PaintBox1->Clear();
    ShowTerm();
}

// Lists the grades and draws them as dots over whatever the image holds, so callers clear the
// image first. Columns match those where forming starts: five grades give a step of 72 and columns
// 3, 75, 147, 219 and 291. Grade 100 is drawn at row 0. Without a term only the list is emptied.
void TFuzzy::ShowTerm() {
    ListBox1->clear();
    if (!St.CurrentTerm) return;
    const auto& g = St.CurrentTerm->Grades;
    const int dx = ColumnStep(static_cast<long long>(g.size()));
    for (std::size_t k = 0; k < g.size(); ++k) {
        ListBox1->addItem(Q(common::FloatToStr(g[k], St.Locale)));
        PaintBox1->Dot(3 + static_cast<int>(k) * dx, H - static_cast<int>(common::RoundHalfEven(H * g[k] / 100.0)));
    }
}

// Shows the term that CurrentTermNumber names; the callers have already moved the number.
// CurrentTerm is replaced before Edit1 is set, so the handler writes the name back into its own
// term. With null the box is emptied and no term is touched.
void TFuzzy::SwitchToTerm() {
    Label9->setText(QString::number(St.CurrentTermNumber));
    St.CurrentTerm = TermAt(St.CurrentTermNumber);
    Edit1->setText(St.CurrentTerm ? Q(St.CurrentTerm->Name) : QString());
    PaintBox1->Clear();
    ShowTerm();
}

void TFuzzy::Button5Click() {
    if (St.CurrentTermNumber <= 1) return;
    --St.CurrentTermNumber;
    SwitchToTerm();
}

// Stops at the last term, as Button5Click stops at number 1, so stepping does not wrap around.
void TFuzzy::Button6Click() {
    if (!St.CurrentLingv || St.CurrentTermNumber >= static_cast<int>(St.CurrentLingv->Terms.size())) return;
    ++St.CurrentTermNumber;
    SwitchToTerm();
}

void TFuzzy::N1Click() { PaintBox1->DrawingMode = true; }
void TFuzzy::N2Click() { PaintBox1->DrawingMode = false; }
// Clears only the picture. The stored grades and the list stay until Button1Click or Button3Click
// changes them.
void TFuzzy::N3Click() { PaintBox1->Clear(); }
void TFuzzy::N4Click() {
    if (AboutBox) {
        AboutBox->show();
        AboutBox->raise();
    }
}

// Both names must be filled in before AddTerm is called. When it returns false the number shown
// stays. The picture and the grade list are not touched here.
void TFuzzy::Button7Click() {
    if (NameFV->text().isEmpty() || Edit1->text().isEmpty()) {
        Boxes::Error(this, "Не все параметры введены"_cp);
        return;
    }
    if (!AddTerm(St, Cp(Edit1->text()))) return;
    Label9->setText(QString::number(St.CurrentTermNumber));
}

// The term stays in the variable with its name and only loses its grades. Without grades it no
// longer counts as graded when another term is formed, so it does not hold the scale in place.
void TFuzzy::Button3Click() {
    PaintBox1->Clear();
    if (St.CurrentTerm) St.CurrentTerm->Grades.clear();
    ListBox1->clear();
}

// When StartTermsOver returns false the window stays as it was. Otherwise the list, the name box
// and the number are reset, while the picture is kept.
void TFuzzy::Button4Click() {
    if (!StartTermsOver(St)) return;
    ListBox1->clear();
    Edit1->clear();
    Label9->setText(QStringLiteral("1"));
}

// The dialog is only hidden, so its boxes keep their contents. The picture lasts until Open runs
// the activation, which clears it and draws the stored grades.
void TFuzzy::Button2Click() { hide(); }

// Turns the drawing into grades in three stages: check the boxes, settle the scale, then sample
// the image once per scale point. Neither the variable nor the term is changed until the checks
// and the scale test have passed.
void TFuzzy::Button1Click() {
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty() || Edit4->text().isEmpty()) {
        Boxes::Error(this, "Не все параметры введены"_cp);
        return;
    }
    ListBox1->clear();
    const common::Locale& loc = St.Locale;
    const long long n = common::StrToInt(Cp(Edit4->text()));
    // The ends as the ".lvd" file will hold them, so the points built here are the points both
    // programs rebuild from the saved file.
    const double lower = common::StrToFloat(common::FloatToStr(common::StrToFloat(Cp(Edit2->text()), loc), loc), loc);
    const double upper = common::StrToFloat(common::FloatToStr(common::StrToFloat(Cp(Edit3->text()), loc), loc), loc);
    // Written as a negation so that a NaN end is refused too. The bounds on n come before anything
    // is allocated, and a positive n keeps the later casts to size_t from wrapping.
    if (n <= 0 || !(upper > lower) || n > 1000000) {
        Boxes::Error(this, "Неверны параметры"_cp);
        return;
    }
    if (!St.CurrentLingv || !St.CurrentTerm) return;
    TLingv& v = *St.CurrentLingv;
    // The boxes as "Редактировать" fills them (the first and last point and their count) stand
    // for the variable's own scale, which the rule would not rebuild from them.
    const bool ownScale = !v.Points.empty() && static_cast<long long>(v.Points.size()) == n &&
                          v.Points.front() == lower && v.Points.back() == upper;
    // FormedScale does not give the same scale when fed its own result. From 0 to 100 with 5
    // points the step is 20 and the scale 0, 20, 40, 60, 80. Fill then shows 0, 80 and 5, from
    // which the rule would make step 16 and end at 64. Keeping v.Points lets a term be formed
    // again without shrinking the scale.
    const std::vector<double> scale = ownScale ? v.Points : FormedScale(lower, upper, n, loc);
    // A scale already holding other terms' grades is kept: changing it would leave those terms
    // with grades for other points. Without such terms, the boxes give the scale.
    const bool othersGraded = std::any_of(v.Terms.begin(), v.Terms.end(), [&](const Ref<tvalue>& t) {
        // The term being formed is left out because its grades are replaced below in any case.
        return t != St.CurrentTerm && !t->Grades.empty();
    });
    // An equal scale skips both the refusal and the rewrite, so further terms can be formed on the
    // scale already in place.
    if (v.Points != scale) {
        if (othersGraded && !v.Points.empty()) {
            Boxes::Error(this, "Шкала переменной уже задана: "_cp + std::to_string(v.Points.size()) + " точек от "_cp +
                                   common::FloatToStr(v.Points.front(), loc) + " до "_cp +
                                   common::FloatToStr(v.Points.back(), loc) +
                                   ". Другую шкалу можно задать после удаления всех значений переменной"_cp);
            return;
        }
        v.Points = scale;
        // Taken from the scale as formed, not from the boxes: 0 to 80 with 5 points gives 80 / 4 =
        // 20. A single point has no step, and the test avoids dividing by zero.
        v.Step = n > 1 ? (scale.back() - scale.front()) / static_cast<double>(n - 1) : 0;
    }
    std::vector<double>& grades = St.CurrentTerm->Grades;
    // Brings the term to one grade per point whatever it held before; the loop then overwrites
    // each of them.
    grades.resize(static_cast<std::size_t>(n), 0.0);
    const int dx = ColumnStep(n);
    int x = 3;
    for (long long i = 0; i < n; ++i) {
        int found = -1;
        // Looks for red in up to three columns, x to x + 2, and takes the topmost red pixel of the
        // first column that has one, because y runs from the top down.
        for (int tries = 0; tries < 3 && found < 0; ++tries) {
            for (int y = 1; y < H; ++y) {
                if (PaintBox1->IsRed(x, y)) {
                    found = y;
                    break;
                }
            }
            // x stays on the last column looked at and is not moved back. With step 72, a first
            // point found at column 4 makes the next one start at 76.
            if (found < 0 && tries < 2) ++x;
        }
        if (found >= 0) {
            // Row 99 gives 99 * 100 / 198 = 50. The product is made a double before the division,
            // which would otherwise drop the fraction before rounding. Rows 1 to 197 give 99 down
            // to 1.
            const double grade = static_cast<double>(common::RoundHalfEven(static_cast<double>((H - found) * 100) / H));
            grades[static_cast<std::size_t>(i)] = grade;
            ListBox1->addItem(Q(common::FloatToStr(grade, loc)));
        } else {
            // Nothing drawn over this point: its membership is 0, so the term keeps one grade
            // for every point of the scale.
            grades[static_cast<std::size_t>(i)] = 0.0;
            // The asterisks exist only in this list. The stored grade is 0, and ShowTerm later
            // lists it as a number.
            ListBox1->addItem(QStringLiteral("******"));
        }
        x += dx;
    }
    ListBox1->update();
}

}  // namespace brenmar::lingvar
