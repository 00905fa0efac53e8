#pragma once
// What the field controller asks of the controls it collects, beyond the
// platform's objects: a link back to the controller ("Controller"), a check
// run when the control is left, and whether the control keeps the arrow keys.
// Thread safety: UI thread only.

namespace plat::gui {
class Object;
}  // namespace plat::gui

namespace juv {

class QpGetController;

// A control that knows the controller which collected it. The controller
// fills the link when it collects the control and empties it when it ends;
// a control that goes first takes itself out of the controller's lists.
class ControllerMember {
 public:
  virtual ~ControllerMember();
  QpGetController* Controller = nullptr;
  plat::gui::Object* controlled_object = nullptr;  // this control as the controller knows it
};

// A control with a check of its own, run when it is left.
class PostValidating {
 public:
  virtual ~PostValidating() = default;
  // True when the control may be left.
  virtual bool postValidate() = 0;
};

// A group of controls that acts as one and keeps every key but Tab and Esc
// (the radio group). Its members hand their keys to it first.
class KeepsKeys {
 public:
  virtual ~KeepsKeys() = default;
  // True when the key was dealt with (a focus move); false: the member's
  // own handling takes it.
  virtual bool MemberKey(int key) = 0;
};

// A data control that moves its value in and out itself (the controller
// calls these instead of the plain data link transfer).
class OwnDataTransfer {
 public:
  virtual ~OwnDataTransfer() = default;
  virtual void TransferIn() = 0;   // from the data link into the control
  virtual void TransferOut() = 0;  // from the control to the data link
};

// Members of a form the input fields look at: the form takes "+" itself
// when it sets this (whatever the value).
class FormKeyMembers {
 public:
  virtual ~FormKeyMembers() = default;
  bool lHandle_Num_Plus_Taste_declared = false;
};

}  // namespace juv
