/*
 * Exercises Form, the store of named controls that the main window design is built into. It covers
 * lookup by name without regard to case, exceptions for unknown names and for names that differ
 * only in case, and bounds-checked list entries. Each setter runs through one parameterised test,
 * which checks that the setter changes one property of the addressed control and reports it once
 * to the FormObserver given to SetObserver. The observer is called after the value is stored, so
 * it reads the new value. Without an observer the setters still store their values.
 */
#include "form/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "form/main_form_design.h"

namespace vevedo::form {
namespace {

// Keeps every notification in order, together with the control's text at the moment of the call,
// so a test can tell whether the change was already applied.
class RecordingObserver : public FormObserver {
 public:
  void ControlChanged(const Control& control, Property property) override {
    changes.emplace_back(control.name, property);
    textSeen.push_back(control.text);
  }
  std::vector<std::pair<std::string, Property>> changes;
  std::vector<std::string> textSeen;
};

// Builds a bare control with only its name and kind set. Label is the default because most tests
// need no particular kind.
Control Named(std::string name, Kind kind = Kind::Label) {
  Control control;
  control.name = std::move(name);
  control.kind = kind;
  return control;
}

// Only names of the right length match: one character short or long finds nothing. The empty name
// also gives null rather than some first control.
TEST(Form, LooksControlsUpWithoutRegardToCase) {
  Form form;
  BuildMeterDuderaMain(form);
  for (const char* name : {"CBoxGasNames", "cboxgasnames", "CBOXGASNAMES", "cBoXgAsNaMeS"}) {
    const Control* control = form.Find(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->name, "CBoxGasNames");
  }
  form.SetText("runninglabel", "/");
  EXPECT_EQ(form.Text("RunningLabel"), "/");
  EXPECT_EQ(form.Find("CBoxGasName"), nullptr);
  EXPECT_EQ(form.Find("CBoxGasNamesX"), nullptr);
  EXPECT_EQ(form.Find(""), nullptr);
}

TEST(Form, TheProgramMayShowMoreThanTheOperatorMayType) {
  // The maximum length limits typing only: an instrument's reading stands whole.
  Form form;
  BuildMeterDuderaMain(form);
  // The design caps FullScaleBox at 5 characters, so the six-character "-2.500" below shows that
  // SetText does not truncate.
  ASSERT_EQ(form.Get("FullScaleBox").maxLength, 5);
  form.SetText("FullScaleBox", "-2.500");
  EXPECT_EQ(form.Text("FullScaleBox"), "-2.500");
}

// The name-taking accessors shown here report an unknown name with std::out_of_range, whereas Find
// returns null.
TEST(Form, ReadingOrWritingAnUnknownControlThrows) {
  Form form;
  BuildMeterDuderaMain(form);
  EXPECT_THROW(form.Get("NoSuchBox"), std::out_of_range);
  EXPECT_THROW(form.SetText("NoSuchBox", "x"), std::out_of_range);
  EXPECT_THROW(form.ListEntry("NoSuchBox", 0), std::out_of_range);
}

// Names are unique without regard to case. The second Add throws std::invalid_argument and leaves
// the form with its one control.
TEST(Form, RejectsANameThatDiffersOnlyInCase) {
  Form form;
  form.Add(Named("SetPBox", Kind::TextBox));
  EXPECT_THROW(form.Add(Named("SETPBOX")), std::invalid_argument);
  EXPECT_EQ(form.Controls().size(), 1u);
}

// One row per setter. apply calls the setter on control Target, often with the name in a different
// case. property is what the observer must receive, and took checks the stored result.
struct Setter {
  std::string label;
  std::function<void(Form&)> apply;
  Property property;
  std::function<bool(const Control&)> took;
};

// Lets gtest print a row by its label instead of dumping the std::function members.
void PrintTo(const Setter& row, std::ostream* out) { *out << row.label; }

class Setters : public ::testing::TestWithParam<Setter> {};

// A second control, Other, is present, so a setter that touches or reports the wrong control fails
// the name or count check.
TEST_P(Setters, ChangeTheControlAndTellTheObserverOnce) {
  Form form;
  form.Add(Named("Target", Kind::ComboBox));
  form.Add(Named("Other"));
  RecordingObserver observer;
  form.SetObserver(&observer);

  GetParam().apply(form);

  ASSERT_EQ(observer.changes.size(), 1u);
  EXPECT_EQ(observer.changes[0].first, "Target");
  EXPECT_EQ(observer.changes[0].second, GetParam().property);
  EXPECT_TRUE(GetParam().took(form.Get("Target")));
}

// ClearList on an already empty list still counts as one List change. AddItem appends to the empty
// list, leaving just "c".
INSTANTIATE_TEST_SUITE_P(
    Form, Setters,
    ::testing::Values(
        Setter{"Text", [](Form& f) { f.SetText("target", "Air"); }, Property::Text,
               [](const Control& c) { return c.text == "Air"; }},
        Setter{"List",
               [](Form& f) {
                 // The upper-case name shows that setters resolve names the same way Find does.
                 f.SetList("TARGET", {"a", "b"});
               },
               Property::List,
               [](const Control& c) {
                 return c.list == std::vector<std::string>{"a", "b"};
               }},
        Setter{"AddItem", [](Form& f) { f.AddItem("Target", "c"); }, Property::List,
               [](const Control& c) { return c.list == std::vector<std::string>{"c"}; }},
        Setter{"ClearList", [](Form& f) { f.ClearList("Target"); }, Property::List,
               [](const Control& c) { return c.list.empty(); }},
        Setter{"Enabled", [](Form& f) { f.SetEnabled("Target", false); }, Property::Enabled,
               [](const Control& c) { return !c.enabled; }},
        Setter{"Visible", [](Form& f) { f.SetVisible("Target", false); }, Property::Visible,
               [](const Control& c) { return !c.visible; }},
        Setter{"Checked", [](Form& f) { f.SetChecked("Target", true); }, Property::Checked,
               [](const Control& c) { return c.checked; }},
        Setter{"BackColour", [](Form& f) { f.SetBackColour("Target", kPaleYellow); },
               Property::BackColour, [](const Control& c) { return c.backColour == kPaleYellow; }},
        Setter{"ForeColour", [](Form& f) { f.SetForeColour("Target", kDarkRed); },
               Property::ForeColour, [](const Control& c) { return c.foreColour == kDarkRed; }},
        Setter{"Rect",
               [](Form& f) {
                 f.SetRect("Target", {1, 2, 3, 4});
               },
               Property::Rect,
               [](const Control& c) {
                 return c.rect == Rect{1, 2, 3, 4};
               }},
        Setter{"Font",
               [](Form& f) {
                 // The third Font field is the weight flag. The layout tests show it kept apart
                 // from the face and size.
                 f.SetFont("Target", {"Arial", 12, true});
               },
               Property::Font,
               [](const Control& c) {
                 return c.font == Font{"Arial", 12, true};
               }},
        Setter{"MaxLength", [](Form& f) { f.SetMaxLength("Target", 5); }, Property::MaxLength,
               [](const Control& c) { return c.maxLength == 5; }}),
    [](const ::testing::TestParamInfo<Setter>& info) { return info.param.label; });

// textSeen holds "1.06", not the earlier empty text, so the notification comes after the store.
TEST(Form, ObserverSeesTheNewValue) {
  Form form;
  form.Add(Named("FirmwareLabel"));
  RecordingObserver observer;
  form.SetObserver(&observer);
  form.SetText("FirmwareLabel", "1.06");
  EXPECT_EQ(observer.textSeen, std::vector<std::string>{"1.06"});
}

// With no observer set, a setter must skip the notification and still store the value.
TEST(Form, SettersWorkWithoutAnObserver) {
  Form form;
  form.Add(Named("FirmwareLabel"));
  form.SetText("FirmwareLabel", "1.06");
  EXPECT_EQ(form.Text("FirmwareLabel"), "1.06");
}

// Each parameter pairs an index with the expected entry; null means no entry.
class ListEntryBounds : public ::testing::TestWithParam<std::pair<long long, const char*>> {};

TEST_P(ListEntryBounds, GivesTheEntryOrNothing) {
  Form form;
  form.Add(Named("CBoxValveNames", Kind::ComboBox));
  form.SetList("CBoxValveNames", {"Automatic", "Closed", "Purge"});
  const std::string* entry = form.ListEntry("cboxvalvenames", GetParam().first);
  if (GetParam().second == nullptr) {
    EXPECT_EQ(entry, nullptr);
  } else {
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry, GetParam().second);
  }
}

// Indices outside 0 to 2 give null, including values beyond 32 bits. 4294967296 is 2^32, which
// would read as entry 0 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Form, ListEntryBounds,
    ::testing::Values(std::pair<long long, const char*>{0, "Automatic"},
                      std::pair<long long, const char*>{2, "Purge"},
                      std::pair<long long, const char*>{3, nullptr},
                      std::pair<long long, const char*>{-1, nullptr},
                      std::pair<long long, const char*>{-4294967297LL, nullptr},
                      std::pair<long long, const char*>{4294967296LL, nullptr}));

// An empty list gives null even for index 0.
TEST(Form, ListEntryOfAnEmptyListIsNothing) {
  Form form;
  form.Add(Named("CBoxGasNames", Kind::ComboBox));
  EXPECT_EQ(form.ListEntry("CBoxGasNames", 0), nullptr);
}

}  // namespace
}  // namespace vevedo::form
