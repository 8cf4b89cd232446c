#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form/control.h"

namespace vevedo::form {

// Told of every property change, so a toolkit binding can mirror the model on its widgets.
class FormObserver {
 public:
  virtual ~FormObserver() = default;
  virtual void ControlChanged(const Control& control, Property property) = 0;
};

// A window's controls as data, looked up by name without regard to letter case. Every setter
// tells the observer; reading a control that does not exist throws std::out_of_range.
class Form {
 public:
  Control& Add(Control control);
  const Control* Find(std::string_view name) const;
  const Control& Get(std::string_view name) const;
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  void SetObserver(FormObserver* observer) { observer_ = observer; }

  const std::string& Text(std::string_view name) const { return Get(name).text; }
  void SetText(std::string_view name, std::string text);
  void SetList(std::string_view name, std::vector<std::string> list);
  void AddItem(std::string_view name, std::string item);
  void ClearList(std::string_view name);
  void SetEnabled(std::string_view name, bool enabled);
  void SetVisible(std::string_view name, bool visible);
  void SetChecked(std::string_view name, bool checked);
  void SetBackColour(std::string_view name, Colour colour);
  void SetForeColour(std::string_view name, Colour colour);
  void SetRect(std::string_view name, Rect rect);
  void SetFont(std::string_view name, Font font);
  void SetMaxLength(std::string_view name, int maxLength);

  // The list entry at a 0-based position, or nullptr when the position lies outside the list.
  const std::string* ListEntry(std::string_view name, long long index) const;

 private:
  Control& Mutable(std::string_view name);
  void Notify(const Control& control, Property property);

  std::vector<std::unique_ptr<Control>> controls_;
  FormObserver* observer_ = nullptr;
};

bool SameName(std::string_view a, std::string_view b);

}  // namespace vevedo::form
