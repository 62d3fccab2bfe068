#include "trace/TraceStateText.h"

#include <gtest/gtest.h>

namespace vexmoor::trace {

namespace {

using trace::composeAfterFatalReportText;
using trace::composeTraceStateText;
using trace::describeConnection;
using trace::TraceState;

TEST(TraceStateText, NamesTheConnectionWithoutFoldersOrSecrets)
{
    struct Case {
        const char* user;
        const char* connect;
        const char* shown;
    };
    for (const Case& c : {
             Case{"vexmoor", "embedded", "vexmoor@embedded"},
             Case{"vexmoor", "embedded:/home/ann/traces/day.db", "vexmoor@embedded:day.db"},
             Case{"scott", "", "scott"},
             Case{"scott", "orcl", "scott@orcl"},
             Case{"scott", "dbhost:1521/orclpdb", "scott@dbhost:1521/orclpdb"},
             Case{"app", "postgresql://app:s3cret@db.local:5432/trace?sslmode=require",
                  "app@postgresql://db.local:5432/trace"},
             Case{"app", "postgresql://db.local", "app@postgresql://db.local"},
         })
        EXPECT_EQ(describeConnection(c.user, c.connect), c.shown) << c.connect;
}

TEST(TraceStateText, SaysPipeIntervalStateCountAndAFailedJournal)
{
    const auto state = [](bool tracing, bool started, int count, const char* failure = "") {
        TraceState s;
        s.user = "vexmoor";
        s.connect = "embedded";
        s.pipeName = "vexmoor";
        s.timerFrequency = 5;
        s.tracing = tracing;
        s.started = started;
        s.messagesSinceStart = count;
        s.journalFailure = failure;
        return s;
    };
    struct Case {
        TraceState state;
        const char* text;
    };
    const Case cases[] = {
        {state(false, false, 0), "vexmoor@embedded · pipe vexmoor · 5 s · stopped"},
        {state(true, true, 0), "vexmoor@embedded · pipe vexmoor · 5 s · tracing · 0 messages"},
        {state(true, true, 1), "vexmoor@embedded · pipe vexmoor · 5 s · tracing · 1 message"},
        {state(false, true, 12), "vexmoor@embedded · pipe vexmoor · 5 s · stopped · 12 messages"},
        {state(true, true, 3, "disk full"),
         "vexmoor@embedded · pipe vexmoor · 5 s · tracing · 3 messages · journal failed: disk "
         "full"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeTraceStateText(c.state), c.text);

    TraceState noPipe = state(false, false, 0);
    noPipe.pipeName.clear();
    EXPECT_EQ(composeTraceStateText(noPipe), "vexmoor@embedded · no pipe · 5 s · stopped");
}

TEST(TraceStateText, AfterAFatalReportNamesWhatThereIs)
{
    EXPECT_EQ(composeAfterFatalReportText("/t/a.log.recovered.log", "/s/j.log"),
              "The last run ended with a fatal error. Its unsaved log is in "
              "/t/a.log.recovered.log. Its trace lines are in the journal /s/j.log.");
    EXPECT_EQ(composeAfterFatalReportText("", "/s/j.log"),
              "The last run ended with a fatal error. Its trace lines are in the journal "
              "/s/j.log.");
}

} // namespace

} // namespace vexmoor::trace
