// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's close box while a modal box is open. Qt drops the window manager's close
// request to a window that a modal box blocks; under X11 this filter takes it first and closes
// the window itself, which ends the open question as "Прервать" would and then the program.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace vornik::ui {

class TCloseBoxFilter : public QAbstractNativeEventFilter {
public:
    explicit TCloseBoxFilter(QWidget* window);
    // Installs the filter when the platform is X11; nothing elsewhere.
    static void InstallFor(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    unsigned deleteWindowAtom_ = 0;
};

}  // namespace vornik::ui
