// What working out the Tab order costs beside the layout that triggers it: the binding orders the
// focusable controls again each time one of them or a frame moves during a layout.
#include <benchmark/benchmark.h>

#include "form/main_form_design.h"
#include "layout/layout_main_window.h"
#include "layout/tab_order.h"

namespace {

constexpr vevedo::form::Rect kWorkArea{0, 0, 15360, 11520};

void BM_TabOrder(benchmark::State& state) {
  vevedo::form::Form form;
  vevedo::form::BuildMeterDuderaMain(form);
  vevedo::layout::LayoutMainWindow(form, false, kWorkArea);
  for (auto _ : state) benchmark::DoNotOptimize(vevedo::layout::TabOrder(form));
}
BENCHMARK(BM_TabOrder);

// One switch of kind, meter to controller or back, on the model alone.
void BM_LayoutSwitch(benchmark::State& state) {
  vevedo::form::Form form;
  vevedo::form::BuildMeterDuderaMain(form);
  bool meter = false;
  for (auto _ : state) {
    meter = !meter;
    vevedo::layout::LayoutMainWindow(form, meter, kWorkArea);
  }
}
BENCHMARK(BM_LayoutSwitch);

}  // namespace
