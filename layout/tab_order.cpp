#include "layout/tab_order.h"

#include <algorithm>
#include <utility>

namespace vevedo::layout {
namespace {

bool TakesFocus(form::Kind kind) {
  return kind == form::Kind::TextBox || kind == form::Kind::ComboBox ||
         kind == form::Kind::OptionButton || kind == form::Kind::Button;
}

// The control's top-left corner in its window: its place added to those of the frames it sits
// in. A container chain that loops or names a missing control ends the walk, so a broken form
// still gives an order.
std::pair<long long, long long> PlaceInWindow(const form::Form& form,
                                              const form::Control& control) {
  long long top = control.rect.top;
  long long left = control.rect.left;
  const form::Control* container = form.Find(control.container);
  for (std::size_t depth = 0; container != nullptr && container->kind != form::Kind::Window &&
                              depth < form.Controls().size();
       ++depth) {
    top += container->rect.top;
    left += container->rect.left;
    container = form.Find(container->container);
  }
  return {top, left};
}

}  // namespace

std::vector<std::string> TabOrder(const form::Form& form) {
  struct Stop {
    std::pair<long long, long long> place;
    const std::string* name;
  };
  std::vector<Stop> stops;
  for (const auto& control : form.Controls()) {
    if (TakesFocus(control->kind)) stops.push_back({PlaceInWindow(form, *control), &control->name});
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.place < b.place; });
  std::vector<std::string> order;
  order.reserve(stops.size());
  for (const Stop& stop : stops) order.push_back(*stop.name);
  return order;
}

}  // namespace vevedo::layout
