/*
 * Checks the tray's transition table and the menu's enabled entries against each other and against
 * a written-out list. TrayTable::on takes a state and an event and returns the handler to run and
 * the next state; it is called without an object, so no row depends on the one before. The enabled
 * flags come from TrayState, a separate answer that has to agree with the table.
 */
#include "TrayState.h"
#include "TrayTable.h"

#include <gtest/gtest.h>

namespace {

using Event = TrayTable::Event;
using Handler = TrayTable::Handler;

// Handler and target state are independent: a TrayClick while Shown runs N1Click and stays Shown,
// whereas PickN2 runs N2Click and changes the state.
struct Row {
    TrayState::State from;
    Event event;
    Handler handler;
    TrayState::State to;
};

// Every event in both states: which handler runs and where it leads.
const Row rows[] = {
    {TrayState::Shown, Event::PickN1, Handler::None, TrayState::Shown}, // N1 is disabled
    {TrayState::Shown, Event::PickN2, Handler::N2Click, TrayState::InTheTray},
    {TrayState::Shown, Event::PickN3, Handler::N3Click, TrayState::Shown},
    {TrayState::Shown, Event::TrayClick, Handler::N1Click, TrayState::Shown}, // only to the front
    {TrayState::Shown, Event::TrayDoubleClick, Handler::None, TrayState::Shown},
    {TrayState::Shown, Event::UserMinimise, Handler::N2Click, TrayState::InTheTray},
    {TrayState::Shown, Event::CodeMinimise, Handler::None, TrayState::Shown}, // the capture command
    {TrayState::Shown, Event::StartMinimised, Handler::N2Click, TrayState::InTheTray},
    {TrayState::Shown, Event::TrayHostLost, Handler::None, TrayState::Shown},
    {TrayState::InTheTray, Event::PickN1, Handler::N1Click, TrayState::Shown},
    {TrayState::InTheTray, Event::PickN2, Handler::None, TrayState::InTheTray}, // N2 is disabled
    {TrayState::InTheTray, Event::PickN3, Handler::N3Click, TrayState::InTheTray},
    {TrayState::InTheTray, Event::TrayClick, Handler::N1Click, TrayState::Shown},
    {TrayState::InTheTray, Event::TrayDoubleClick, Handler::None, TrayState::InTheTray},
    {TrayState::InTheTray, Event::UserMinimise, Handler::None, TrayState::InTheTray},
    {TrayState::InTheTray, Event::CodeMinimise, Handler::None, TrayState::InTheTray},
    {TrayState::InTheTray, Event::TrayHostLost, Handler::N1Click, TrayState::Shown}, // no way back else
};

TEST(TrayState, EachEventRunsItsHandlerAndLeadsToItsState)
{
    for (const Row& row : rows) {
        const TrayTable::Step step = TrayTable::on(row.from, row.event);
        // Handler and next state are checked apart, so a failure tells which of the two is wrong,
        // and the loop goes on to the remaining rows.
        EXPECT_EQ(step.handler, row.handler) << "from " << row.from << ", event " << int(row.event);
        EXPECT_EQ(step.next, row.to) << "from " << row.from << ", event " << int(row.event);
    }
}

// N1 and N2 are enabled in opposite states, while N3 can be picked in both.
TEST(TrayState, TheMenuShowsTheState)
{
    EXPECT_FALSE(TrayState::n1Enabled(TrayState::Shown));
    EXPECT_TRUE(TrayState::n2Enabled(TrayState::Shown));
    EXPECT_TRUE(TrayState::n3Enabled(TrayState::Shown));
    EXPECT_TRUE(TrayState::n1Enabled(TrayState::InTheTray));
    EXPECT_FALSE(TrayState::n2Enabled(TrayState::InTheTray));
    EXPECT_TRUE(TrayState::n3Enabled(TrayState::InTheTray));
}

TEST(TrayState, OnlyAnEnabledEntryCanBePicked)
{
    for (const TrayState::State state : {TrayState::Shown, TrayState::InTheTray}) {
        // Both sides must be true or both false. If only one of the two classes changed, the menu
        // would offer an entry that does nothing, or grey out one that works.
        EXPECT_EQ(TrayTable::on(state, Event::PickN1).handler != Handler::None, TrayState::n1Enabled(state));
        EXPECT_EQ(TrayTable::on(state, Event::PickN2).handler != Handler::None, TrayState::n2Enabled(state));
    }
}

} // namespace
