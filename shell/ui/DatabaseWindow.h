// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DatabaseWindow: class TForm8, the database frame loader's window.
// The database frame loader's window ("Загрузка фрейма из базы данных"): it shows what the
// loader below it keeps on its screen and hands every click to it; it decides nothing itself.
// While a statement runs the window keeps answering; after half a second it shows that it is
// busy and offers "Прервать", which stops the statement.
#include <QDialog>

#include "shell/db/LoadFr.h"
#include "shell/model/ShellState.h"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace vornik::ui {

class ValueListModel;

class TForm8 : public QDialog, private db::IWaiter {
    Q_OBJECT
public:
    TForm8(ShellState& state, db::IConnector& connector, QWidget* parent = nullptr);
    ~TForm8() override;

    // Shows the window modally for frame and wanted slot; what the loader leaves for derivation
    // once it is closed. Returns at once when no source description has the frame's name.
    DatabaseResult Run(const DatabaseRequest& request);

    db::TFrameLoader& Loader() { return loader_; }
    // True while a statement runs.
    bool Waiting() const { return waiting_; }

public slots:
    void reject() override;  // the window's close box and Escape: as "Закрыть"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wait(const std::function<bool()>& finished, const std::function<void()>& cancel) override;
    void Act(const db::LoaderChoice& choice);
    void Refresh();
    void ShowBusy(bool busy);

    ShellState& state_;
    db::TFrameLoader loader_;
    ValueListModel* values_;
    unsigned listVersion_ = ~0u;
    bool waiting_ = false;
    bool stopAsked_ = false;

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;  // the status line
    QListView* ListBox1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;  // "Прервать", while a statement runs
};

}  // namespace vornik::ui
