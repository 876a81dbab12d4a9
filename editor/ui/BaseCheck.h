// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The knowledge base check: what the editor would save, written by its writer into memory and
// read by the shell's loader, checked by the shell's verifier. The findings are a table; a
// double click opens the rule in the rule browser or the frame in the frame editor. The
// dependency graph is drawn by Graphviz and shown zoomable; a base over kLargestDrawn rules
// is drawn around the selected finding.
#include <QDialog>
#include <QString>

#include "shell/verify/Verify.h"

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm3;
class TForm6;

class TVerifyWindow : public QDialog {
    Q_OBJECT
public:
    // A finding opens its rule in form6 or its frame in form3.
    TVerifyWindow(EditorState& state, TForm6& form6, TForm3& form3, QWidget* parent = nullptr);

    // Checks the model as it would be saved and fills the table.
    void Check();
    // Opens the rule or frame of the finding in that row of the table.
    void OpenFinding(int row);
    // Draws the graph (whole, or around the selected finding) and shows it.
    void DrawGraph();
    // Writes the graph drawn last to a file, SVG or PNG by its name's ending.
    void SaveGraph(const QString& path);
    // Zooms the picture by a factor.
    void Zoom(double factor);

    const vornik::verify::Result& Findings() const { return result_; }
    // The SVG text drawn last; empty before.
    const QByteArray& GraphSvg() const { return svg_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    const vornik::verify::Finding* Selected() const;
    // Marks the base changed and shows it in the main window's title.
    void Modified();

    EditorState& St;
    TForm6& Form6;
    TForm3& Form3;
    QTableWidget* FindingsTable;
    QLabel* SummaryLabel;
    QPushButton* RecheckButton;
    QPushButton* GraphButton;
    QPushButton* SaveGraphButton;
    QPushButton* ZoomInButton;
    QPushButton* ZoomOutButton;
    QPushButton* CloseButton;
    QSplitter* Splitter;
    QGraphicsView* GraphView;
    QGraphicsScene* GraphScene;
    vornik::verify::Result result_;
    std::vector<int> drawn_;
    QByteArray svg_;
    bool placed_ = false;
};

}  // namespace brenmar::ui
