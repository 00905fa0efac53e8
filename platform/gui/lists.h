#pragma once
// List box (single or extended multiple selection) and combo box. Items are
// numbered from 1. Changing the marked items posts itemMarked; a double click
// on a list item and a choice in a combo box post itemSelected with the item
// number. Thread safety: UI thread only.

#include <string>
#include <vector>

#include "platform/gui/data_ref.h"
#include "platform/gui/object.h"

namespace plat::gui {

class ListBox : public Object, public DataRef {
 public:
  using Object::Object;
  bool multi_select = false;  // extended selection; REQUIRES: set before Create
  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  void Clear();
  const std::vector<std::string>& items() const { return items_; }
  // Item numbers from 1.
  std::vector<int> Marked() const;
  void SetMarked(const std::vector<int>& numbers);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  plat::Value ReadControl() const override;
  void ShowValue(const plat::Value& value) override;

 private:
  void Fill();
  std::vector<std::string> items_;
};

class ComboBox : public Object, public DataRef {
 public:
  using Object::Object;
  bool editable = false;  // REQUIRES: set before Create
  void AddItem(std::string text);
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }
  std::string text() const;
  int current() const;  // item number from 1, 0 for none
  void SetCurrent(int number);

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  QWidget* KeyWidget() const override;
  plat::Value ReadControl() const override { return text(); }
  void ShowValue(const plat::Value& value) override;

 private:
  std::vector<std::string> items_;
  std::string text_;
};

// Marked range: {start, end} in characters from 1; characters start to end - 1

}  // namespace plat::gui
