// The editing session as a model: requests that succeed whole or change nothing, the pending edit,
// undo and redo as snapshots of the list, unsaved changes.
#include <gtest/gtest.h>

#include <string>

#include "EditingTestClips.h"
#include "editing/EditingSession.h"

namespace velora::editing {
namespace {

using testing::fourSecondClip;
using testing::kClipSeconds;

// Hands back null when the clip cannot be opened: a function that returns a value cannot use
// ASSERT, so the failure is recorded here with its message and each test must still assert the
// session before using it.
std::unique_ptr<EditingSession> openClip() {
    std::string error;
    std::unique_ptr<EditingSession> session = EditingSession::open(fourSecondClip(), &error);
    EXPECT_TRUE(session) << error;
    return session;
}

TEST(EditingSession, OpensOnTheClipWithNoEdits) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->list(), (EditList{fourSecondClip(), {}}));
    // The length is what the session measures from the made movie, which may be a little off the 4
    // s asked for. Later tests therefore compare with sourceSeconds() where an exact ratio
    // matters.
    EXPECT_NEAR(session->sourceSeconds(), kClipSeconds, 0.05);
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), session->sourceSeconds());
    EXPECT_FALSE(session->canUndo());
    EXPECT_FALSE(session->canRedo());
    EXPECT_FALSE(session->hasUnsavedChanges());
}

TEST(EditingSession, RefusesAClipThatCannotBeEdited) {
    std::string error;
    // A clip that cannot be opened gives a null session and fills the error. The whole sentence is
    // compared, curly quotes and path included, since it is text for the user.
    EXPECT_FALSE(EditingSession::open("/nowhere/clip.mp4", &error));
    EXPECT_EQ(error, "\u201c/nowhere/clip.mp4\u201d does not exist.");
}

// Every kind of edit, applied after a half-speed edit: undo gives back exactly the list before
// it, redo exactly the list after it, and the tooltips name the kind.
class UndoRedoOfEachKind : public ::testing::TestWithParam<Edit> {};

TEST_P(UndoRedoOfEachKind, GiveBackExactlyTheList) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    // The half-speed edit stretches 4 s to 8 s, which the trim to 7.5 s and the curve ending at 8
    // s in the parameters need to be valid. It also leaves an edit under the tested one, so an
    // undo that emptied the list would show.
    ASSERT_TRUE(session->apply(SpeedEdit{0.5}));
    const EditList before = session->list();
    std::string error;
    ASSERT_TRUE(session->apply(GetParam(), &error)) << error;
    // The expected list is built by hand: the earlier edits untouched, then the parameter at the
    // end exactly as it was given.
    EditList after = before;
    after.edits.push_back(GetParam());
    EXPECT_EQ(session->list(), after);
    EXPECT_EQ(session->undoKind(), editKind(GetParam()));

    ASSERT_TRUE(session->undo());
    EXPECT_EQ(session->list(), before);
    EXPECT_EQ(session->redoKind(), editKind(GetParam()));
    // With the tested edit undone, the next undo is about the half-speed edit below it, and the
    // timeline is back at twice the source, about 8 s.
    EXPECT_EQ(session->undoKind(), EditKind::speed);
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), session->sourceSeconds() * 2);

    ASSERT_TRUE(session->redo());
    EXPECT_EQ(session->list(), after);
    EXPECT_FALSE(session->canRedo());

    // Both edits are undone, down to the bare clip. The third undo must return false and leave the
    // two redo steps alone, since the two redos after it have to rebuild the full list.
    ASSERT_TRUE(session->undo());
    ASSERT_TRUE(session->undo());
    EXPECT_EQ(session->list(), (EditList{fourSecondClip(), {}}));
    EXPECT_FALSE(session->undo());
    ASSERT_TRUE(session->redo());
    ASSERT_TRUE(session->redo());
    EXPECT_EQ(session->list(), after);
}

// Some values fit just because the test applies half speed first: the trim from 5 to 7.5 s and the
// curve point at 8 s lie beyond the 4 s clip. Curves come in both forms, a preset name without
// points and points with an empty name.
INSTANTIATE_TEST_SUITE_P(Kinds, UndoRedoOfEachKind,
                         ::testing::Values(Edit{SpeedEdit{2.0, false}}, Edit{SpeedEdit{0.25, true}},
                                           Edit{CurveEdit{"slow-middle", {}, true}},
                                           Edit{CurveEdit{"", {{0, 2}, {8, 0.5}}, false}},
                                           Edit{ReverseEdit{}}, Edit{TrimEdit{5.0, 7.5}},
                                           Edit{FilterEdit{"Noir"}},
                                           Edit{MusicEdit{"Golden Hour"}}));

TEST(EditingSession, ApplyingAfterAnUndoClearsRedo) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->apply(FilterEdit{"Noir"}));
    ASSERT_TRUE(session->undo());
    // The undone filter is waiting for redo at this point. The new edit takes its place, so the
    // list holds the reverse alone and nothing can be redone.
    ASSERT_TRUE(session->apply(ReverseEdit{}));
    EXPECT_FALSE(session->canRedo());
    EXPECT_EQ(session->list().edits, std::vector<Edit>{ReverseEdit{}});
}

TEST(EditingSession, ARefusedEditChangesNothing) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->apply(SpeedEdit{2.0}));
    // The undo leaves one step to redo, so that a refused edit which wrongly cleared redo would be
    // noticed.
    ASSERT_TRUE(session->undo());
    ASSERT_TRUE(session->setPending(FilterEdit{"Noir"}));
    int changes = 0;
    // The listener is set after the accepted pending edit, so the count starts at zero and any
    // call after this comes from a refused request.
    session->setChangeListener([&changes] { ++changes; });
    std::string error;
    // The clip is 4 s long: a trim to 6 s lies outside it.
    EXPECT_FALSE(session->apply(TrimEdit{1, 6}, &error));
    EXPECT_NE(error.find("lies outside the clip"), std::string::npos) << error;
    // 5x is above the 2x limit for a constant speed. The refused value must not replace the filter
    // that is already pending.
    EXPECT_FALSE(session->setPending(SpeedEdit{5}, &error));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(session->list().edits.empty());
    // Everything the session held before the two refusals is still there: the empty list, the redo
    // step and the pending filter.
    EXPECT_TRUE(session->canRedo());
    EXPECT_EQ(session->pending(), Edit{FilterEdit{"Noir"}});
}

TEST(EditingSession, TrimsAreCheckedOnTheTimelineAsItStands) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    // Half speed makes the 4 s clip 8 s long, so 5 … 7 s is inside it.
    ASSERT_TRUE(session->apply(SpeedEdit{0.5}));
    std::string error;
    EXPECT_TRUE(session->apply(TrimEdit{5, 7}, &error)) << error;
    // The trim keeps 7 - 5 = 2 s of the 8 s timeline.
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), 2.0);
    // A pending trim is measured against the timeline too: 1 to 3 s would fit the 4 s clip, but
    // the timeline is now 2 s long.
    EXPECT_FALSE(session->setPending(TrimEdit{1, 3}));
}

TEST(EditingSession, APendingEditIsPlayedButNeverAdoptedUnlessApplied) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->apply(FilterEdit{"Noir"}));
    int changes = 0;
    session->setChangeListener([&changes] { ++changes; });

    ASSERT_TRUE(session->setPending(SpeedEdit{0.5}));
    // One accepted request makes one call to the listener.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->listWithPending().edits,
              (std::vector<Edit>{FilterEdit{"Noir"}, SpeedEdit{0.5}}));
    EXPECT_EQ(session->list().edits, std::vector<Edit>{FilterEdit{"Noir"}});
    // The length still belongs to the applied edits: the pending half speed would double it, but
    // it shows in listWithPending() alone.
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), session->sourceSeconds());

    session->dropPending();
    // Dropping the pending edit is a change for listeners as well, so the count goes from 1 to 2.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(session->pending());
    EXPECT_EQ(session->listWithPending(), session->list());
    std::string error;
    // With nothing pending the request fails with a message of its own and the list stays as it
    // was.
    EXPECT_FALSE(session->applyPending(&error));
    EXPECT_EQ(error, "There is no edit to apply.");
    EXPECT_EQ(session->list().edits, std::vector<Edit>{FilterEdit{"Noir"}});

    // An undo or another tool's Apply drops what a panel was trying: it was tried on a timeline
    // that is gone.
    ASSERT_TRUE(session->setPending(SpeedEdit{0.5}));
    ASSERT_TRUE(session->undo());
    EXPECT_FALSE(session->pending());
    // Redo brings back the filter without the speed that was being tried, so a pending edit never
    // entered the history.
    ASSERT_TRUE(session->redo());
    EXPECT_EQ(session->list().edits, std::vector<Edit>{FilterEdit{"Noir"}});
    ASSERT_TRUE(session->setPending(SpeedEdit{0.5}));
    ASSERT_TRUE(session->apply(ReverseEdit{}));
    EXPECT_FALSE(session->pending());
    // The reverse follows the filter directly: applying another edit discards the pending speed
    // instead of adding it first.
    EXPECT_EQ(session->list().edits, (std::vector<Edit>{FilterEdit{"Noir"}, ReverseEdit{}}));
}

TEST(EditingSession, ApplyingThePendingEditAppendsIt) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->setPending(SpeedEdit{0.25, true}));
    ASSERT_TRUE(session->applyPending());
    // The edit moves from pending to the list, so it is not played twice. A quarter speed makes
    // the timeline four times the source, about 16 s, and the step can be undone like any applied
    // edit.
    EXPECT_FALSE(session->pending());
    EXPECT_EQ(session->list().edits, (std::vector<Edit>{SpeedEdit{0.25, true}}));
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), session->sourceSeconds() * 4);
    EXPECT_EQ(session->undoKind(), EditKind::speed);
}

TEST(EditingSession, UnsavedChangesCountFromTheLastSave) {
    const std::unique_ptr<EditingSession> session = openClip();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->apply(ReverseEdit{}));
    EXPECT_TRUE(session->hasUnsavedChanges());
    session->markSaved();
    EXPECT_FALSE(session->hasUnsavedChanges());
    ASSERT_TRUE(session->apply(FilterEdit{"Noir"}));
    EXPECT_TRUE(session->hasUnsavedChanges());
    ASSERT_TRUE(session->undo());
    // Undoing the filter leads back to the list that was saved, so the session counts as unchanged
    // although edits were made in between.
    EXPECT_FALSE(session->hasUnsavedChanges());
    ASSERT_TRUE(session->undo());
    // One more undo goes behind the save: the saved list has the reverse and this one is empty, so
    // there is something to save again.
    EXPECT_TRUE(session->hasUnsavedChanges());
}

TEST(EditingSession, ANeverSavedListCountsAsUnsavedUntilItIsSaved) {
    std::string error;
    const std::unique_ptr<EditingSession> session =
        EditingSession::fromList({fourSecondClip(), {ReverseEdit{}}}, &error);
    ASSERT_TRUE(session) << error;
    // A session made from a list starts as saved, so a list that exists in no file has to be
    // marked after it is opened.
    session->markNeverSaved();
    EXPECT_TRUE(session->hasUnsavedChanges());
    ASSERT_TRUE(session->apply(FilterEdit{"Noir"}));
    // Apply and undo return to the very list the session began with. For an ordinary session that
    // would count as saved; here just markSaved() ends the unsaved state.
    ASSERT_TRUE(session->undo());
    EXPECT_EQ(session->list().edits, (std::vector<Edit>{ReverseEdit{}}));
    EXPECT_TRUE(session->hasUnsavedChanges()) << "back to the recovered list, still not saved";
    session->markSaved();
    EXPECT_FALSE(session->hasUnsavedChanges());
}

TEST(EditingSession, FromListChecksEveryEditOnTheTimelineItMeets) {
    std::string error;
    const std::unique_ptr<EditingSession> session = EditingSession::fromList(
        {fourSecondClip(), {SpeedEdit{0.5}, TrimEdit{5, 7}, ReverseEdit{}}}, &error);
    ASSERT_TRUE(session) << error;
    EXPECT_FALSE(session->hasUnsavedChanges());
    // Half speed gives 8 s, the trim keeps 5 to 7 s of it, and the reverse leaves those 2 s as
    // long as they are.
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), 2.0);

    // Double speed leaves 2 s, so a trim to 3 s lies outside although it would fit the clip
    // itself. One bad edit refuses the whole list.
    EXPECT_FALSE(
        EditingSession::fromList({fourSecondClip(), {SpeedEdit{2.0}, TrimEdit{1, 3}}}, &error));
    // Searching backwards from position 0 tests that the message begins with this text. Edits are
    // counted from 1, so the trim at index 1 is called Edit 2.
    EXPECT_EQ(error.rfind("Edit 2 (Trim) cannot apply: The trim from 1.0 s to 3.0 s", 0), 0u)
        << error;
}

TEST(EditingSession, AReopenedListIsTakenBackEditByEditAndBroughtForwardAgain) {
    const std::vector<Edit> edits{SpeedEdit{0.5}, FilterEdit{"Noir"}, TrimEdit{1, 3}};
    std::string error;
    const std::unique_ptr<EditingSession> session =
        EditingSession::fromList({fourSecondClip(), edits}, &error);
    ASSERT_TRUE(session) << error;
    EXPECT_FALSE(session->canRedo());

    // The edits come off from the last to the first, so the kinds stand in the reverse order of
    // the list.
    const std::vector<EditKind> undoneKinds{EditKind::trim, EditKind::filter, EditKind::speed};
    for (size_t step = 0; step < edits.size(); ++step) {
        ASSERT_EQ(session->undoKind(), undoneKinds[step]);
        ASSERT_TRUE(session->undo());
        // Step 0 leaves the first two edits and step 2 leaves none, as the end moves back by step
        // + 1. The cast keeps the iterator arithmetic signed.
        EXPECT_EQ(session->list().edits,
                  std::vector<Edit>(edits.begin(), edits.end() - static_cast<long>(step) - 1));
        // Opening the list counts as its saved state, so each shorter list is a change to save.
        EXPECT_TRUE(session->hasUnsavedChanges());
    }
    EXPECT_FALSE(session->canUndo());
    EXPECT_DOUBLE_EQ(session->timelineSeconds(), 4.0);

    // The body is empty on purpose: redo() does the work and returns false once all three edits
    // are back.
    while (session->redo()) {
    }
    EXPECT_EQ(session->list().edits, edits);
    EXPECT_FALSE(session->hasUnsavedChanges()) << "back at the list as it was opened";
}

}  // namespace
}  // namespace velora::editing
