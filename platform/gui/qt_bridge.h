#pragma once
// What the widgets of this module share on the Qt side: the way from a widget
// to its object, colours and fonts as Qt values, and the replay of a key to a
// widget. Qt headers: only inside platform/gui.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gui/object.h"

class QAbstractButton;
class QObject;
class QWidget;

namespace plat::gui::internal {

void BindWidget(QWidget* widget, Object* object);
void UnbindWidget(QWidget* widget);
// The object of `widget` or of its nearest ancestor that has one.
Object* ObjectOf(QObject* widget);
std::optional<QColor> QtColor(int color);
std::optional<QFont> QtFont(std::string_view compound_name);

// A caption for Qt's buttons, tabs and menus: an "&" stays an "&", and the
// letter after the first "~" is underlined. Qt's own mnemonic shortcut never
// fires for our controls (the event bridge takes the key first); the
// system's shortcut manager decides.
QString MnemonicText(std::string_view caption);
// A text caption, or a picture for a resource number.
void SetButtonCaption(QAbstractButton* button, const plat::Value& caption);

// Lets `widget` handle the key as if typed; true when it consumed it.
bool ReplayKey(QWidget* widget, int key);

// Above 0 while the UI thread pauses: work from other threads waits for its end.
extern int g_pause_depth;

// What the event bridge asks of the queue (UI thread).
void PushEvent(int code, plat::Value mp1, plat::Value mp2, Object* target);
// Input for an object outside the newest modal window is dropped.
bool InputBlocked(Object* object);
// Whether a reader of the queue is on the stack (or the UI thread pauses):
// then work from other threads waits for it.
bool QueueIsRead();
std::vector<std::function<void()>> TakeWaitingCalls();

// Bookkeeping the event queue keeps for the objects: every object is
// registered while it lives, so that no event reaches it afterwards.
void RegisterObject(const Object* object);
void ForgetObject(Object* object);
// Whether `object` is an object that lives. Any thread.
bool IsAlive(const Object* object);
void SetModal(Object* window, bool modal);
void NoteFocus(Object* object);
// A window gained or lost the display focus (child windows tell it this way).
void NoteWindowActivation(Object* window, bool active);

}  // namespace plat::gui::internal
