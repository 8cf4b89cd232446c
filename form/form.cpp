/*
 * Keeps a window's controls as owned records in insertion order and sends every change down one
 * path. Each setter resolves the name through Mutable, Get and Find, writes one field, then calls
 * Notify with the matching Property. Names are matched without regard to case by a linear scan, so
 * the first match wins. Add refuses any name an existing control already matches.
 */
#include "form/form.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vevedo::form {

// std::equal with four iterators gives false when the lengths differ, then compares byte by byte
// after lower-casing. The cast to unsigned char keeps bytes above 127 out of the negative range
// std::tolower does not accept. "SetPBox" matches "setpbox" but not "SetPBox2".
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

Control& Form::Add(Control control) {
  if (Find(control.name) != nullptr) {
    throw std::invalid_argument("duplicate control " + control.name);
  }
  // Each control lives in its own heap block, so the returned reference and earlier ones stay
  // valid when the vector grows.
  controls_.push_back(std::make_unique<Control>(std::move(control)));
  return *controls_.back();
}

const Control* Form::Find(std::string_view name) const {
  for (const auto& control : controls_) {
    if (SameName(control->name, name)) return control.get();
  }
  return nullptr;
}

const Control& Form::Get(std::string_view name) const {
  const Control* control = Find(name);
  if (control == nullptr) throw std::out_of_range("no control " + std::string(name));
  return *control;
}

// Going through Get means an unknown name throws std::out_of_range before any setter writes a
// field or notifies.
Control& Form::Mutable(std::string_view name) { return const_cast<Control&>(Get(name)); }

void Form::Notify(const Control& control, Property property) {
  if (observer_ != nullptr) observer_->ControlChanged(control, property);
}

void Form::SetText(std::string_view name, std::string text) {
  // A box's maximum length limits what the operator types, not what the program shows: an
  // instrument's "-2.500" stands whole in a five-character box.
  Control& control = Mutable(name);
  control.text = std::move(text);
  Notify(control, Property::Text);
}

void Form::SetList(std::string_view name, std::vector<std::string> list) {
  Control& control = Mutable(name);
  control.list = std::move(list);
  Notify(control, Property::List);
}

void Form::AddItem(std::string_view name, std::string item) {
  Control& control = Mutable(name);
  control.list.push_back(std::move(item));
  Notify(control, Property::List);
}

// Clearing goes through SetList, so the observer hears a List change just as for a replacement
// list.
void Form::ClearList(std::string_view name) { SetList(name, {}); }

void Form::SetEnabled(std::string_view name, bool enabled) {
  Control& control = Mutable(name);
  control.enabled = enabled;
  Notify(control, Property::Enabled);
}

void Form::SetVisible(std::string_view name, bool visible) {
  Control& control = Mutable(name);
  control.visible = visible;
  Notify(control, Property::Visible);
}

void Form::SetChecked(std::string_view name, bool checked) {
  Control& control = Mutable(name);
  control.checked = checked;
  Notify(control, Property::Checked);
}

void Form::SetBackColour(std::string_view name, Colour colour) {
  Control& control = Mutable(name);
  control.backColour = colour;
  Notify(control, Property::BackColour);
}

void Form::SetForeColour(std::string_view name, Colour colour) {
  Control& control = Mutable(name);
  control.foreColour = colour;
  Notify(control, Property::ForeColour);
}

void Form::SetRect(std::string_view name, Rect rect) {
  Control& control = Mutable(name);
  control.rect = rect;
  Notify(control, Property::Rect);
}

void Form::SetFont(std::string_view name, Font font) {
  Control& control = Mutable(name);
  control.font = std::move(font);
  Notify(control, Property::Font);
}

void Form::SetMaxLength(std::string_view name, int maxLength) {
  Control& control = Mutable(name);
  control.maxLength = maxLength;
  Notify(control, Property::MaxLength);
}

const std::string* Form::ListEntry(std::string_view name, long long index) const {
  const Control& control = Get(name);
  // The test runs in signed 64-bit so a negative index is rejected rather than wrapping: with
  // three entries, index 3 or -1 gives nullptr, while an unknown name still throws from Get.
  if (index < 0 || index >= static_cast<long long>(control.list.size())) return nullptr;
  return &control.list[static_cast<std::size_t>(index)];
}

}  // namespace vevedo::form
