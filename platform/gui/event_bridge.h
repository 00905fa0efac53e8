#pragma once
// The bridge from Qt to the event queue: an event filter on the application
// that turns key presses, input-method text, clicks, focus changes, window
// activation and close requests of our widgets into queue events, keeps Qt's
// own shortcuts, mnemonics and Tab chain out, and lets a modal window keep
// input from the windows behind it. Qt headers: only inside platform/gui.
// Thread safety: UI thread only, but for posting kWakeEvent to BridgeObject.

#include <QEvent>

class QObject;

namespace plat::gui {
class Object;
}  // namespace plat::gui

namespace plat::gui::internal {

// Posted to the bridge so that a waiting UI thread wakes up.
inline const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 17);

// Installs the filter on the application; once, on the UI thread.
void InstallEventBridge();
QObject* BridgeObject();
// Queues focus news the bridge still holds back (see NoteActivation).
void FlushFocusNews();
void ForgetInBridge(Object* object);

}  // namespace plat::gui::internal
