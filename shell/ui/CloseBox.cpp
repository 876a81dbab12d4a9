// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/CloseBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#ifdef VORNIK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vornik::ui {

// Finds the X server's atom for the delete-window protocol once, then compares raw client messages
// with it. InstallFor registers the filter only when an atom was found and otherwise deletes it
// again, leaving Qt's handling as it is. A matching message is consumed only for the watched
// window while a modal widget is active.
TCloseBoxFilter::TCloseBoxFilter(QWidget* window) : window_(window) {
#ifdef VORNIK_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    static const char kName[] = "WM_DELETE_WINDOW";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    if (reply) {
        deleteWindowAtom_ = reply->atom;
        free(reply);
    }
#endif
}

void TCloseBoxFilter::InstallFor(QWidget* window) {
#ifdef VORNIK_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* filter = new TCloseBoxFilter(window);
    if (!filter->deleteWindowAtom_) {
        delete filter;
        return;
    }
    qApp->installNativeEventFilter(filter);
#else
    (void)window;
#endif
}

bool TCloseBoxFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef VORNIK_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !window_) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event made by SendEvent, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (m->format != 32 || m->data.data32[0] != deleteWindowAtom_) return false;
    // Unblocked, Qt's own handling closes the window; only the blocked window needs this.
    if (!QApplication::activeModalWidget() || !window_->testAttribute(Qt::WA_WState_Created) ||
        m->window != static_cast<xcb_window_t>(window_->winId()))
        return false;
    QPointer<QWidget> w = window_;
    // The close runs from the event loop, after this native event is finished. With w as context,
    // the call is dropped if the window dies first.
    QTimer::singleShot(0, w, [w] {
        if (w) w->close();
    });
    return true;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}

}  // namespace vornik::ui
