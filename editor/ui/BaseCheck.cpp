// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/BaseCheck.h"

#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <charconv>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "editor/model/FrameEditing.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Model.h"
#include "editor/model/RuleEditing.h"
#include "editor/model/Writer.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/MainWindow.h"
#include "editor/ui/RuleBrowser.h"
#include "editor/widgets/Boxes.h"
#include "shell/verify/Graph.h"

namespace brenmar::ui {

using namespace common::literals;
namespace verify = vornik::verify;

namespace {

// The lines of a text the writer made (CR LF ends every line).
std::vector<std::string> SplitLines(const std::string& text) {
    // Cuts at each CR LF pair and keeps empty lines, but a closing CR LF adds no extra line: "a",
    // CR LF, CR LF, "b", CR LF gives "a", "" and "b". An empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // A last line without CR LF runs to the end of the text; start then lands two past the
        // size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The icon theme's icon of a severity, or the style's own when the theme has none.
QIcon SeverityIcon(QStyle* style, verify::Severity s) {
    switch (s) {
        case verify::Severity::Error:
            return QIcon::fromTheme(QStringLiteral("dialog-error"), style->standardIcon(QStyle::SP_MessageBoxCritical));
        case verify::Severity::Warning:
            return QIcon::fromTheme(QStringLiteral("dialog-warning"), style->standardIcon(QStyle::SP_MessageBoxWarning));
        case verify::Severity::Remark:
            return QIcon::fromTheme(QStringLiteral("dialog-information"),
                                    style->standardIcon(QStyle::SP_MessageBoxInformation));
    }
    // Reached only by a value outside the three cases, which gets an empty icon.
    return {};
}

}  // namespace

// Builds the window with an empty table and a hidden picture; the findings come with Check and the
// picture with DrawGraph. The state and both forms are held by reference, so they must outlive
// this window.
TVerifyWindow::TVerifyWindow(EditorState& state, TForm6& form6, TForm3& form3, QWidget* parent)
    : QDialog(parent), St(state), Form6(form6), Form3(form3) {
    setObjectName("VerifyWindow");
    setWindowTitle(QStringLiteral("Проверка базы знаний"));
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(900, 600);

    FindingsTable = new QTableWidget(0, 5, this);
    FindingsTable->setObjectName("FindingsTable");
    FindingsTable->setHorizontalHeaderLabels({QStringLiteral("Важность"), QStringLiteral("Класс"), QStringLiteral("Место"),
                                              QStringLiteral("Строка"), QStringLiteral("Текст")});
    FindingsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FindingsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be edited, which leaves the double click free to open the finding.
    FindingsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FindingsTable->verticalHeader()->hide();
    FindingsTable->horizontalHeader()->setStretchLastSection(true);
    FindingsTable->setWordWrap(false);
    connect(FindingsTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        RunCommand(this, [&] { OpenFinding(row); });
    });

    GraphScene = new QGraphicsScene(this);
    GraphView = new QGraphicsView(GraphScene, this);
    GraphView->setObjectName("GraphView");
    GraphView->setDragMode(QGraphicsView::ScrollHandDrag);
    GraphView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // A scroll area gets its wheel events through its viewport, so the filter has to sit there and
    // not on the view.
    GraphView->viewport()->installEventFilter(this);
    // Check asks whether the view is visible to decide if there is a picture to renew, so it must
    // start hidden.
    GraphView->hide();

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    Splitter->addWidget(FindingsTable);
    Splitter->addWidget(GraphView);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the table
        // would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    RecheckButton = button("RecheckButton", QStringLiteral("&Проверить снова"));
    GraphButton = button("GraphButton", QStringLiteral("&Граф зависимостей"));
    SaveGraphButton = button("SaveGraphButton", QStringLiteral("&Сохранить граф..."));
    ZoomInButton = button("ZoomInButton", QStringLiteral("&Крупнее"));
    ZoomOutButton = button("ZoomOutButton", QStringLiteral("&Мельче"));
    CloseButton = button("CloseButton", QStringLiteral("&Закрыть"));
    // Saving and zooming need a picture, so these three stay off until DrawGraph has made one.
    SaveGraphButton->setEnabled(false);
    ZoomInButton->setEnabled(false);
    ZoomOutButton->setEnabled(false);
    connect(RecheckButton, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { Check(); }); });
    connect(GraphButton, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { DrawGraph(); }); });
    connect(SaveGraphButton, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Сохранить граф зависимостей"), QStringLiteral("."));
        dialog.setObjectName("SaveGraphDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("SVG(*.svg)"), QStringLiteral("PNG(*.png)")});
        dialog.setDefaultSuffix(QStringLiteral("svg"));
        // A name typed without an ending gets the one of the kind chosen.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.png")) ? QStringLiteral("png") : QStringLiteral("svg"));
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString path = dialog.selectedFiles().front();
        RunCommand(this, [&] { SaveGraph(path); });
    });
    connect(ZoomInButton, &QPushButton::clicked, this, [this] { Zoom(1.25); });
    // 0.8 is 1 / 1.25, so one step out undoes one step in.
    connect(ZoomOutButton, &QPushButton::clicked, this, [this] { Zoom(0.8); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {RecheckButton, GraphButton, SaveGraphButton, ZoomInButton, ZoomOutButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);
}

// Makes the texts a save would write, verifies them in memory and replaces result_ as a whole.
// Table row i always shows Findings[i]; Selected and OpenFinding use the row as an index, so the
// table must not be sorted or filtered without changing them.
void TVerifyWindow::Check() {
    EditorState& st = St;
    // The base as a save would write it; a base never saved is named as a new one.
    std::string name = st.KBFileName;
    // The ending is looked for anywhere in the lower-cased name: "Base.KLB" is kept as it stands,
    // while an empty name becomes "new.klb".
    if (common::AnsiLowerCase(name).find(".klb") == std::string::npos) name = "new.klb";
    const std::vector<std::string> klb = SplitLines(KnowledgeBaseText(st));
    std::vector<std::string> lvd;
    const bool hasLvd = !st.Lingvars.empty();
    if (hasLvd) lvd = SplitLines(LingvText(st));
    // A null pointer tells the verifier that there is no ".lvd" at all, as SaveBase makes that
    // file only when there are linguistic variables.
    result_ = verify::VerifyLines(name, klb, hasLvd ? &lvd : nullptr, st.Locale);

    // Going through zero rows drops the old cells together with the old selection.
    FindingsTable->setRowCount(0);
    FindingsTable->setRowCount(static_cast<int>(result_.Findings.size()));
    for (int row = 0; row < static_cast<int>(result_.Findings.size()); ++row) {
        const verify::Finding& f = result_.Findings[static_cast<std::size_t>(row)];
        auto* severity = new QTableWidgetItem(SeverityIcon(style(), f.Level), Q(verify::SeverityName(f.Level)));
        FindingsTable->setItem(row, 0, severity);
        FindingsTable->setItem(row, 1, new QTableWidgetItem(Q(verify::ClassName(f.Class))));
        FindingsTable->setItem(row, 2, new QTableWidgetItem(Q(verify::Place(f))));
        FindingsTable->setItem(row, 3, new QTableWidgetItem(f.Line ? QString::number(f.Line) : QString()));
        auto* text = new QTableWidgetItem(Q(f.Text));
        // Word wrap is off, so a long text is cut in the cell; the tooltip shows it whole.
        text->setToolTip(Q(f.Text));
        FindingsTable->setItem(row, 4, text);
    }
    // The fifth column is left out because it stretches over the remaining width.
    for (int c = 0; c < 4; ++c) FindingsTable->resizeColumnToContents(c);
    // With a row selected, DrawGraph has a finding to draw around from the start.
    if (!result_.Findings.empty()) FindingsTable->selectRow(0);
    SummaryLabel->setText(Q(verify::SummaryLine(result_)));
    // The picture on view belongs to the previous result. Drawing again also renews drawn_, which
    // SaveGraph uses together with result_.Graph.
    if (GraphView->isVisible()) DrawGraph();
}

// Null when no row is current. The pointer leads into result_ and is good only until the next
// Check replaces it.
const verify::Finding* TVerifyWindow::Selected() const {
    const int row = FindingsTable->currentRow();
    if (row < 0 || row >= static_cast<int>(result_.Findings.size())) return nullptr;
    return &result_.Findings[static_cast<std::size_t>(row)];
}

// A finding that names a rule opens the rule, even if it names a frame too; one that names neither
// opens nothing.
void TVerifyWindow::OpenFinding(int row) {
    if (row < 0 || row >= static_cast<int>(result_.Findings.size())) return;
    const verify::Finding& f = result_.Findings[static_cast<std::size_t>(row)];
    EditorState& st = St;
    if (!f.Rule.empty()) {
        // The writer numbers the rules 1, 2, 3 ... in the model's order.
        long long number = 0;
        // A rule "number" that is no whole number is a finding of its own and names no rule.
        const auto [end, failed] = std::from_chars(f.Rule.data(), f.Rule.data() + f.Rule.size(), number);
        // The number must take up the whole text: "12" passes, "12a" stops at the "a" and is
        // refused, and one too big for long long comes back as an error code.
        if (failed != std::errc() || end != f.Rule.data() + f.Rule.size()) return;
        // Rules may have been deleted since the last check, so the number is held against the
        // model as it is now: with 5 rules, 6 opens nothing. The bound also comes before the
        // narrowing to int.
        if (number < 1 || number > static_cast<long long>(st.Rules.size())) return;
        // The number counts from 1, and the rule is looked up by that same number, so the two
        // fields agree.
        st.CurrentRuleNumber = static_cast<int>(number);
        st.CurrentRule = RuleAt(st, st.CurrentRuleNumber);
        Form6.show();
        Form6.raise();
        Form6.activateWindow();
        Form6.FormActivate();
        // The rule browser's edits do not mark the base changed: opening it does, as from the menu.
        Modified();
        return;
    }
    if (f.Frame.empty()) return;
    if (!ChooseFrame(st, FindFrame(st, f.Frame))) return;
    // exec() returns only when the frame editor is closed, so the base is marked changed after the
    // editing, whatever way the dialog ended.
    Form3.exec();
    Modified();
}

void TVerifyWindow::Modified() {
    St.Modified = true;
    // The cast gives null without a parent or with one of another type; the flag is then set and
    // no title is touched.
    if (auto* main = qobject_cast<TForm1*>(parentWidget())) main->UpdateTitle();
}

// Chooses the nodes, has them drawn as SVG and puts the picture in the scene in place of the old
// one. The choice is kept in drawn_, so a later SaveGraph writes the nodes on view even if another
// row has been selected since.
void TVerifyWindow::DrawGraph() {
    drawn_ = verify::NodesToDraw(result_, Selected());
    const std::string svg = verify::DrawGraph(result_.Graph, drawn_, "svg");
    svg_ = QByteArray::fromStdString(svg);
    GraphScene->clear();
    auto* item = new QGraphicsSvgItem;
    // setSharedRenderer does not take ownership, so the renderer is made a child of the item; the
    // scene's next clear() deletes the item and the renderer with it.
    item->setSharedRenderer(new QSvgRenderer(svg_, item));
    GraphScene->addItem(item);
    // A scene's own rectangle grows but never shrinks, so without this a small graph drawn after a
    // large one would be fitted into the old area.
    GraphScene->setSceneRect(item->boundingRect());
    GraphView->show();
    // Drops the zoom left from the previous picture.
    GraphView->resetTransform();
    // Fitted once the splitter has given the view its size.
    QTimer::singleShot(0, this, [this] {
        // The scene is looked at again because this runs later, from the event loop. With the
        // window as its context, the call is dropped if the window is deleted first.
        if (!GraphScene->items().isEmpty()) GraphView->fitInView(GraphScene->sceneRect(), Qt::KeepAspectRatio);
    });
    SaveGraphButton->setEnabled(true);
    ZoomInButton->setEnabled(true);
    ZoomOutButton->setEnabled(true);
}

// The file is made anew from the graph and drawn_, not from the SVG text in svg_, so it can be of
// another kind than the picture on view.
void TVerifyWindow::SaveGraph(const QString& path) {
    verify::WriteGraph(result_.Graph, drawn_, PathFromQt(path));
}

// The factor multiplies the current scale, so steps add up: two steps of 1.25 give 1.5625.
void TVerifyWindow::Zoom(double factor) { GraphView->scale(factor, factor); }

void TVerifyWindow::showEvent(QShowEvent* e) {
    // The first time, over the middle of the main window, unless a place was kept from a run before.
    if (!placed_ && !testAttribute(Qt::WA_Moved) && parentWidget()) {
        placed_ = true;
        const QRect p = parentWidget()->frameGeometry();
        // Centre minus half the size gives the top left corner: a 900 by 600 window over the
        // centre (800, 500) goes to (350, 200).
        move(p.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

bool TVerifyWindow::eventFilter(QObject* watched, QEvent* e) {
    // Ctrl and the wheel zoom the picture.
    if (watched == GraphView->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        if (w->modifiers() & Qt::ControlModifier) {
            // Only the sign of the turn counts, so 120 and 240 both zoom by one step. Returning
            // true then keeps the event from the view, which would scroll as well; a wheel turn
            // without Ctrl goes on and scrolls.
            Zoom(w->angleDelta().y() > 0 ? 1.25 : 0.8);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace brenmar::ui
