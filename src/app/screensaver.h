#pragma once
// Keeps the display awake while the user watches something that needs no
// input: the walkthrough, a panorama, a movie being made or written. The
// blocker counts its holders; while at least one holds it, the desktop's
// screen saver and display power-down are inhibited through the session's
// org.freedesktop.ScreenSaver service (Inhibit / UnInhibit over D-Bus). The
// user's own time-outs are never touched, so there is nothing to restore
// and nothing a change made meanwhile could lose.
//
// The application owns the one blocker. The inhibition ends with the last
// release, when the blocker is destroyed, on the fatal path (ReleaseAll)
// and, should the process die without any of these, when its bus
// connection closes: the service drops the requests of a client that left.
//
// Without a session bus, or without the service on it, the blocker only
// counts.

#include <QString>
#include <cstdint>
#include <memory>

class QDBusPendingCallWatcher;

class ScreenSaverBlocker {
 public:
  // The D-Bus address of the user's session bus: DBUS_SESSION_BUS_ADDRESS,
  // else the standard socket "bus" in XDG_RUNTIME_DIR when it exists; empty
  // when there is none (no bus is ever started for the blocker).
  static QString SessionBusAddress();

  // `busAddress`: the bus whose service is asked (empty: none, the blocker
  // only counts); `applicationName`: the name the desktop shows for the
  // request. Nothing is contacted before the first Acquire.
  explicit ScreenSaverBlocker(const QString& busAddress = SessionBusAddress(),
                              const QString& applicationName = QString());
  // Ends the inhibition when it is held.
  ~ScreenSaverBlocker();
  ScreenSaverBlocker(const ScreenSaverBlocker&) = delete;
  ScreenSaverBlocker& operator=(const ScreenSaverBlocker&) = delete;

  // One more holder; the first one asks the service to inhibit (the answer
  // comes back through the event loop, the caller does not wait).
  void Acquire();
  // One holder less; the last one ends the inhibition. A release without a
  // holder is ignored (and logged): it never leaves the count below zero,
  // where the next Acquire would not inhibit.
  void Release();
  // Every holder at once, and the inhibition ended before the call returns
  // (the fatal path, just before the process ends).
  void ReleaseAll();

  int GetCount() const { return count_; }
  // True while the service holds an inhibition of ours (its cookie has
  // come back and has not been handed back yet).
  bool IsInhibiting() const { return hasCookie_; }

 private:
  bool Connect();
  // The answer to the inhibit request; handed back at once when every
  // holder has left meanwhile (waiting for that when `wait`).
  void OnInhibitReply(QDBusPendingCallWatcher* watcher, bool wait);
  void UnInhibit(bool wait);

  QString busAddress_;
  QString connectionName_;
  QString applicationName_;
  bool connected_ = false;
  bool connectFailed_ = false;
  int count_ = 0;
  bool hasCookie_ = false;
  uint32_t cookie_ = 0;
  // The Inhibit call whose answer is still to come (null: none).
  QDBusPendingCallWatcher* pending_ = nullptr;
  bool loggedFailure_ = false;
};
