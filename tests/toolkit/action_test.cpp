/*
 * Checks how actions, their list and a linked speed button work together, and that a list box
 * stays hidden. The fixture links a button to an action that records its senders, so a test clicks
 * and then looks at who ran. Further tests cover what happens when the button has its own handler
 * or outlives its action.
 */
#include "tests/support/test_util.h"
#include "toolkit/action.h"
#include "toolkit/list_box.h"
#include "toolkit/speed_button.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;
using namespace testutil;

namespace {

TEST(Action, ExecutePassesItselfAsSender)
{
    TAction action;
    EXPECT_FALSE(action.Execute()); // nothing to run yet
    TObject *seen = nullptr;
    action.OnExecute = [&](TObject *sender) { seen = sender; };
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(seen, &action);
}

struct LinkedButton : testing::Test {
    // Declared first because the next member's initialiser calls Add on it.
    TActionList list;
    TAction *action = list.Add();
    TSpeedButton button { nullptr };
    std::vector<TObject *> senders;

    LinkedButton()
    {
        action->SetCaption(cp("ПРЕДЫДУЩИЙ"));
        action->OnExecute = [this](TObject *sender) { senders.push_back(sender); };
        button.SetBounds(0, 0, 106, 25);
        button.SetAction(action);
    }

    // The point is about the middle of the 106 by 25 button.
    void click() { QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(50, 12)); }
};

TEST_F(LinkedButton, TakesTheCaptionAndRunsTheActionOnClick)
{
    EXPECT_EQ(button.Caption(), cp("ПРЕДЫДУЩИЙ"));
    EXPECT_EQ(button.accessibleName(), QString::fromUtf8("ПРЕДЫДУЩИЙ"));
    click();
    // Exactly one run, with the action and not the button as sender.
    EXPECT_EQ(senders, std::vector<TObject *> { action });
    // A caption changed after linking must still reach the button.
    action->SetCaption(cp("СЛЕДУЮЩИЙ"));
    EXPECT_EQ(button.Caption(), cp("СЛЕДУЮЩИЙ"));
}

TEST_F(LinkedButton, OnClickTakesPrecedenceOverTheAction)
{
    int clicks = 0;
    button.OnClick = [&](TObject *) { ++clicks; };
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(senders.empty());
}

TEST_F(LinkedButton, ButtonSurvivesItsActionList)
{
    {
        TActionList shortLived;
        TAction *gone = shortLived.Add();
        gone->OnExecute = [this](TObject *sender) { senders.push_back(sender); };
        // Replaces the fixture's action, so the last click must run neither handler.
        button.SetAction(gone);
        EXPECT_EQ(button.Action(), gone);
    }
    EXPECT_EQ(button.Action(), nullptr);
    click(); // nothing left to run, and no crash
    EXPECT_TRUE(senders.empty());
}

TEST(ActionList, OwnsItsActionsInOrder)
{
    TActionList list;
    TAction *first = list.Add();
    TAction *second = list.Add(std::make_unique<TAction>());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Action(0), first);
    EXPECT_EQ(list.Action(1), second);
    EXPECT_NE(first, second);
}

TEST(ListBox, IsAHiddenStringList)
{
    QWidget form;
    auto *list = new TListBox(&form);
    // Shown first, so the list's invisibility cannot come from a hidden parent.
    form.show();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->Visible());
    EXPECT_TRUE(list->isWindowed());
    list->Items().Add(cp("Ярославль"));
    EXPECT_EQ(list->Items().Count(), 1);
    EXPECT_EQ(list->Items()[0], cp("Ярославль"));
}

} // namespace
