/*
 * Talks to the X server directly to mark a window and to ask about a compositor. Both public
 * functions take Qt's own connection and look up atoms by name, each lookup waiting for the
 * server's reply. Nothing is kept between calls, so a compositor that starts or stops is noticed
 * the next time compositing() is called.
 */
#include "Quillbay/shell/desktop_window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

#if QUILLBAY_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace quillbay::DesktopWindow {

#if QUILLBAY_HAS_XCB
namespace {

// Null before the application object exists and on platforms other than X11, so callers test it
// before sending anything. Qt owns the connection; don't close it.
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create a missing atom, so XCB_ATOM_NONE here means that the request
// failed, not that the name was unknown.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace
#endif

void keepOnEveryWorkspace([[maybe_unused]] QWindow& window) {
#if QUILLBAY_HAS_XCB
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Qt keeps the states it finds on the window when it maps it and adds its own (above).
  const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_STICKY"),
                               internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  // Replaces the whole list, so states set on the window earlier are dropped.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                      internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 3, states);
  // All workspaces, for window managers that read the desktop rather than the state.
  const uint32_t everyDesktop = 0xFFFFFFFFu;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                      internAtom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                      &everyDesktop);
  // xcb only queues requests; this sends them now instead of with some later one.
  xcb_flush(connection);
#endif
}

bool compositing() {
#if QUILLBAY_HAS_XCB
  xcb_connection_t* connection = x11Connection();
  if (!connection) return false;
  // Qt's windows live on the display's first screen.
  const xcb_atom_t selection = internAtom(connection, "_NET_WM_CM_S0");
  if (selection == XCB_ATOM_NONE) return false;
  auto cookie = xcb_get_selection_owner(connection, selection);
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection, cookie, nullptr);
  if (!reply) return false;
  // The atom exists by now even if no compositor ever ran, so the owner is what decides.
  const bool owned = reply->owner != XCB_NONE;
  std::free(reply);
  return owned;
#else
  return false;
#endif
}

}  // namespace quillbay::DesktopWindow
