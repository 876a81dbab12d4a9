// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The membership function editor. The user draws a term's function with the mouse on an
// off-screen image that the drawing area shows, so what is seen is what is sampled and the
// picture survives being covered. Forming samples the image at one column per scale point and
// stores exactly one grade per point; the scale is the one the shell rebuilds from the saved
// ".lvd" file.
#include <QDialog>
#include <QImage>
#include <QWidget>

#include "editor/model/Model.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace brenmar::lingvar {

// The drawing area: an image of its own size, white where nothing is drawn.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 454;
    static constexpr int Height = 198;

    explicit PaintBox(QWidget* parent = nullptr);
    QImage Image;
    bool DrawingMode = false;
    QMenu* PopupMenu1 = nullptr;

    void Dot(int x, int y);
    void Clear();
    bool IsRed(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

class TFuzzy : public QDialog {
    Q_OBJECT
public:
    explicit TFuzzy(EditorState& state, QWidget* parent = nullptr);
    // The About box shown by "О программе" of the pop-up menu.
    QWidget* AboutBox = nullptr;

    // The list window's "Новая": both name boxes emptied, the scale boxes kept.
    void ClearNames();
    // The list window's "Редактировать": the boxes and the grade list from CurrentLingv.
    void Fill();
    // Shows the editor without modality and runs its activation.
    void Open();

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

private:
    void ShowTerm();
    void SwitchToTerm();
    Ref<tvalue> TermAt(int number) const;

    EditorState& St;
    QLineEdit* NameFV;
    QLineEdit* Edit1;
    QPushButton* Button5;
    QPushButton* Button6;
    QLabel* Label9;
    QLineEdit* Edit4;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    PaintBox* PaintBox1;
    QListWidget* ListBox1;
    QPushButton* Button7;
    QPushButton* Button3;
    QPushButton* Button1;
    QPushButton* Button4;
    QPushButton* Button2;
};

}  // namespace brenmar::lingvar
