/*
 * Checks two naming rules of the main window. AccessibleName cuts a caption at its first opening
 * bracket and drops trailing blanks. The kMainWindowControlLabels table must also agree with the
 * form that BuildMeterDuderaMain builds: every entry names an existing control whose namedBy is a
 * Label with a non-empty accessible name. No control outside the table may carry a namedBy, so the
 * table and the design cannot drift apart.
 */
#include "form/control_labels.h"

#include <gtest/gtest.h>

#include <string>

#include "form/form.h"
#include "form/main_form_design.h"

namespace vevedo::form {
namespace {

// One caption and the accessible name expected from it, both string literals that live for the
// whole run.
struct NameRow {
  const char* caption;
  const char* name;
};

class AccessibleNameOf : public ::testing::TestWithParam<NameRow> {};

TEST_P(AccessibleNameOf, DropsTheBracketedNoteAndTrailingBlanks) {
  EXPECT_EQ(AccessibleName(GetParam().caption), GetParam().name);
}

// Worked example: "A (b) c" is cut before the bracket to "A ", then the trailing blank goes,
// giving "A". A leading blank, as in " Read", stays. A bare "(" or a caption of blanks leaves
// nothing.
INSTANTIATE_TEST_SUITE_P(Captions, AccessibleNameOf,
                         ::testing::Values(NameRow{"Change Gas (Vodadir", "Change Gas"},
                                           NameRow{"Change Password ", "Change Password"},
                                           NameRow{"Change Units", "Change Units"},
                                           NameRow{"Mass Flow", "Mass Flow"},
                                           NameRow{" Read", " Read"}, NameRow{"", ""},
                                           NameRow{"(", ""}, NameRow{"   ", ""},
                                           NameRow{"A (b) c", "A"}));

TEST(MainWindowControlLabels, EachNamesAControlByALabelOfTheDesign) {
  Form form;
  BuildMeterDuderaMain(form);
  for (const ControlLabel& entry : kMainWindowControlLabels) {
    const Control* control = form.Find(entry.control);
    const Control* label = form.Find(entry.label);
    ASSERT_NE(control, nullptr) << entry.control;
    ASSERT_NE(label, nullptr) << entry.label;
    EXPECT_EQ(label->kind, Kind::Label) << entry.label;
    EXPECT_EQ(control->namedBy, entry.label) << entry.control;
    EXPECT_FALSE(AccessibleName(label->text).empty()) << entry.label;
  }
}

TEST(MainWindowControlLabels, NoOtherControlIsNamedByALabel) {
  Form form;
  BuildMeterDuderaMain(form);
  // Every named control must match MainWindowLabelOf, and the count must equal the table size, so
  // a namedBy set outside the table fails here.
  int named = 0;
  for (const auto& control : form.Controls()) {
    if (control->namedBy.empty()) continue;
    ++named;
    EXPECT_EQ(MainWindowLabelOf(control->name), control->namedBy) << control->name;
  }
  EXPECT_EQ(named, static_cast<int>(kMainWindowControlLabels.size()));
  // The lookup ignores case. A control that names nothing, such as a label itself, gives an empty
  // string.
  EXPECT_EQ(MainWindowLabelOf("cboxgasnames"), "GasChangeLbl");
  EXPECT_EQ(MainWindowLabelOf("GasChangeLbl"), "");
}

}  // namespace
}  // namespace vevedo::form
