/*
 * Checks which option of a three-way chooser shows its mark for a given stored number. The fixture
 * builds the chooser hidden, so a test can write the setting or change the marker's fields first;
 * showing the dialog then does the marking, and the result is read back from the active flags of
 * the tick objects. A later change of the setting needs an explicit Refresh().
 */
#include "menus/choice_marker.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/screen_test_fixture.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

struct MarkCase {
    const char* name;
    std::optional<int> stored;  // nothing: the key is absent
    int marked;                 // the option marked, -1 none
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class ChoiceMarkerTest : public testing::ScreenTest,
                         public ::testing::WithParamInterface<MarkCase> {
protected:
    // A hidden chooser of three options storing 1, 2 and 3 under "CarControls".
    void Build() {
        dialog = engine.CreateObject("Dialog");
        // Hidden before the marker is added, so its key, values and marks are all in place by the
        // time a test shows the dialog.
        dialog->SetActive(false);
        marker = dialog->AddComponent<ChoiceMarker>();
        marker->key = "CarControls";
        marker->defaultValue = 1;
        marker->values = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            marks.push_back(engine.CreateObject("Tick" + std::to_string(i), &dialog->transform()));
            marker->marks.emplace_back(marks.back());
        }
    }
    int Marked() const {
        int marked = -1;
        for (int i = 0; i < 3; ++i) {
            if (marks[i]->activeSelf()) {
                EXPECT_EQ(marked, -1) << "two options marked";
                marked = i;
            }
        }
        return marked;
    }

    GameObject* dialog = nullptr;
    ChoiceMarker* marker = nullptr;
    std::vector<GameObject*> marks;
};

TEST_P(ChoiceMarkerTest, OpeningMarksTheOptionInForce) {
    const MarkCase& c = GetParam();
    // With no stored value the key stays unset and the default 1 is read; 1 is values[0], hence
    // mark 0.
    if (c.stored) {
        Prefs::SetInt("CarControls", *c.stored);
    }
    Build();
    dialog->SetActive(true);
    EXPECT_EQ(Marked(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceMarkerTest,
    ::testing::Values(MarkCase{"AbsentReadsAsTheDefault", std::nullopt, 0}, MarkCase{"First", 1, 0},
                      MarkCase{"Second", 2, 1}, MarkCase{"Third", 3, 2},
                      // Out of range plays as the first mode, so that one is marked.
                      MarkCase{"ZeroFallsBack", 0, 0}, MarkCase{"SevenFallsBack", 7, 0}),
    [](const ::testing::TestParamInfo<MarkCase>& param) { return param.param.name; });

TEST_F(ChoiceMarkerTest, TheMarkMovesWhenAChoiceIsStoredAndRefreshed) {
    Build();
    dialog->SetActive(true);
    Prefs::SetInt("CarControls", 3);
    EXPECT_EQ(Marked(), 0) << "nothing moves before the refresh the option's button binds";
    marker->Refresh();
    EXPECT_EQ(Marked(), 2);
}

TEST_F(ChoiceMarkerTest, WithoutAFallbackAnUnknownValueMarksNothing) {
    Prefs::SetInt("CarControls", 9);
    Build();
    // 9 matches none of 1, 2 and 3, and -1 leaves no option to stand in for it.
    marker->fallback = -1;
    dialog->SetActive(true);
    EXPECT_EQ(Marked(), -1);
}

}  // namespace
}  // namespace lockhaul
