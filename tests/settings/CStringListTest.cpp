// The string list: growth, search, sort order, duplicates, the case rule and its errors.
#include "CStringList.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <functional>

// Failing cases are shown by their names.
using named::PrintTo;

namespace {

// Duplicates rule and sorting are set before the first Add, so a sorted list is built by ordered
// insertion and not by a sort at the end. With dupError, equal texts would therefore raise an
// error in here.
CStringList listOf(const QStringList &texts, bool sorted = false,
                   qint32 duplicates = CStringList::dupAccept)
{
    CStringList list;
    list.SetDuplicates(duplicates);
    list.SetSorted(sorted);
    for (const QString &t : texts)
        list.Add(t);
    return list;
}

// Runs the call and returns the error it raised; fails the test when nothing was raised.
VbError raisedBy(const std::function<void()> &call)
{
    // Catches VbError alone; another exception passes through and googletest reports it as a
    // failure of the test.
    try {
        call();
    } catch (const VbError &e) {
        return e;
    }
    // ADD_FAILURE does not leave the function, so a value must still be returned. Its number 0
    // fails the caller's comparison as well.
    ADD_FAILURE() << "no error raised";
    return VbError(0, {}, {});
}

} // namespace

// The growth is 4 up to 12, then 16 from 12 to 76, then a quarter: 76 / 4 = 19 gives 95, and 95 /
// 4 = 23.75 rounds to 24 and gives 119.
TEST(CStringList, growsCapacityByFourThenSixteenThenAQuarterRoundedToEven)
{
    CStringList list;
    QList<qint32> steps;
    for (int i = 0; i < 100; ++i) {
        list.Add(QString::number(i));
        // Notes a capacity only when it changed, so the list holds the growth steps and not 100
        // values.
        if (steps.isEmpty() || steps.last() != list.Capacity())
            steps.append(list.Capacity());
    }
    EXPECT_EQ(steps, (QList<qint32>{4, 8, 12, 28, 44, 60, 76, 95, 119}));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.Strings(99), QStringLiteral("99"));

    // 67 / 4 = 16.75 rounds up, 66 / 4 = 16.5 goes to the even 16, 70 / 4 = 17.5 to 18.
    for (const auto &[from, to] : {std::pair{67, 84}, std::pair{66, 82}, std::pair{70, 88}}) {
        CStringList full;
        full.SetCapacity(from);
        // Adds from + 1 entries: the first ones fill the capacity exactly and the last one forces
        // a single growth step.
        for (int i = 0; i <= from; ++i)
            full.Add(QStringLiteral("x"));
        EXPECT_EQ(full.Capacity(), to) << "from " << from;
    }
}

TEST(CStringList, capacityIsNeverSetBelowCount)
{
    // Three entries have grown the capacity to 4. Asking for 1 is ignored as a whole: it stays 4
    // and is not cut to the count of 3.
    CStringList list = listOf({"a", "b", "c"});
    list.SetCapacity(1);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.texts(), (QStringList{"a", "b", "c"}));
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 10);
}

struct FindCase
{
    QStringList entries; // already in order
    // Given as a number; 0 accepts duplicates, and 1 and 2 are the rules under which the search
    // stops at the first equal entry it meets.
    qint32 duplicates;
    const char *key;
    bool found;
    qint32 index;
};

class CStringListFind : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(CStringListFind, landsWhereTheEvenRoundedMidpointsLead)
{
    const FindCase &c = GetParam();
    // Built while duplicates are accepted, because the repeated entries could not be added under
    // the other rules. The case's own rule is set afterwards and affects only the search.
    CStringList list = listOf(c.entries, true, CStringList::dupAccept);
    list.SetDuplicates(c.duplicates);
    // A value no search returns, so an index left unset is noticed.
    qint32 index = -99;
    EXPECT_EQ(list.Find(QString::fromUtf8(c.key), index), c.found);
    EXPECT_EQ(index, c.index);
}

// The index is part of the contract even when nothing is found, since it is the insertion place:
// "d" belongs at 2 between "c" and "e", and "f" at 3, the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringListFind,
    ::testing::Values(
        // (0 + 7) / 2 = 3.5 goes to 4, (0 + 9) / 2 = 4.5 to 4: the entry the search lands on.
        FindCase{{"a", "a", "a", "a", "a", "a", "a", "a"}, 1, "a", true, 4},
        FindCase{{"a", "a", "a", "a", "a", "a", "a", "a", "a", "a"}, 2, "a", true, 4},
        // After 0..8 -> 4 ("e"), the range 5..8 has its midpoint at 6 (6.5 to the even 6).
        FindCase{{"a", "b", "c", "d", "e", "f", "x", "x", "x"}, 1, "x", true, 6},
        // Accepting duplicates finds the first of the equal entries.
        FindCase{{"a", "a", "a", "a", "a", "a", "a", "a"}, 0, "a", true, 0},
        FindCase{{"a", "b", "b", "b", "c"}, 0, "B", true, 1},
        // Not found: the place that keeps the order.
        FindCase{{"a", "c", "e"}, 0, "d", false, 2},
        FindCase{{"a", "c", "e"}, 0, "f", false, 3},
        FindCase{{}, 0, "a", false, 0}));

// The sort is not stable, and this order is fixed on purpose: a stable sort would give the values
// 2, 3, 4, 1 instead of 3, 4, 2, 1. Replacing the algorithm changes which attached value comes
// first.
TEST(CStringList, sortingOrdersEqualTextsAsThePivotSwapsLeaveThem)
{
    // "a" and "A" are equal with case ignored; the attached values show where each one went.
    CStringList list;
    const char *texts[] = {"b", "a", "A", "a"};
    for (int i = 0; i < 4; ++i)
        list.AddObject(QString::fromLatin1(texts[i]), i + 1);
    list.SetSorted(true);
    EXPECT_EQ(list.texts(), (QStringList{"A", "a", "a", "b"}));
    QList<int> values;
    for (int i = 0; i < list.Count(); ++i)
        values.append(list.GetObject(i).toInt());
    EXPECT_EQ(values, (QList<int>{3, 4, 2, 1}));
}

TEST(CStringList, sortedListKeepsOrderAndFollowsTheDuplicatesRule)
{
    CStringList list = listOf({"c", "a", "b", "a"});
    list.SetSorted(true);
    EXPECT_EQ(list.texts(), (QStringList{"a", "a", "b", "c"}));
    // Setting the rule does not examine entries already there, so the two "a" stay and can still
    // be found.
    list.SetDuplicates(CStringList::dupError);
    qint32 index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("a"), index));

    CStringList ignore = listOf({}, true, CStringList::dupIgnore);
    ignore.Add(QStringLiteral("m"));
    const qint32 first = ignore.Add(QStringLiteral("x"));
    // The ignored text returns the index of the entry that equals it with case ignored, and the
    // stored "x" keeps its spelling.
    EXPECT_EQ(ignore.Add(QStringLiteral("X")), first);
    EXPECT_EQ(ignore.texts(), (QStringList{"m", "x"}));

    CStringList accept = listOf({"x", "b", "x"}, true);
    EXPECT_EQ(accept.texts(), (QStringList{"b", "x", "x"}));
    // An accepted duplicate goes in front of its equals: index 1, ahead of the two older "x".
    EXPECT_EQ(accept.AddObject(QStringLiteral("x"), QStringLiteral("new")), 1);
    EXPECT_EQ(accept.GetObject(1).toString(), QStringLiteral("new"));
}

TEST(CStringList, caseRuleDecidesEqualityAndResortsASortedList)
{
    CStringList unsorted = listOf({"b", "a"});
    EXPECT_EQ(unsorted.IndexOf(QStringLiteral("A")), 1);
    unsorted.SetCaseSensitive(true);
    EXPECT_TRUE(unsorted.CaseSecsitive());
    EXPECT_EQ(unsorted.IndexOf(QStringLiteral("A")), -1);
    // An unsorted list keeps its order when the case rule changes; only comparison is affected.
    EXPECT_EQ(unsorted.texts(), (QStringList{"b", "a"}));

    CStringList sorted = listOf({"b", "B", "a"}, true);
    EXPECT_EQ(sorted.CompareStrings(QStringLiteral("B"), QStringLiteral("a")), 1);
    // The order has to be rebuilt here, because a sorted list is searched by halving and would
    // miss entries under a comparison it was not sorted by. "B" is above "a" with case ignored,
    // but below it by character code.
    sorted.SetCaseSensitive(true);
    // Exact comparison puts capitals before small letters.
    EXPECT_EQ(sorted.texts(), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(sorted.CompareStrings(QStringLiteral("B"), QStringLiteral("a")), -1);
    EXPECT_EQ(sorted.IndexOf(QStringLiteral("b")), 2);
    EXPECT_EQ(sorted.IndexOf(QStringLiteral("A")), -1);
}

TEST(CStringList, editingAnUnsortedList)
{
    CStringList list = listOf({"a", "b"});
    // Inserting at Count() is allowed and appends.
    list.Insert(list.Count(), QStringLiteral("c"));
    list.InsertObject(0, QStringLiteral("z"), QStringLiteral("v"));
    EXPECT_EQ(list.texts(), (QStringList{"z", "a", "b", "c"}));
    EXPECT_EQ(list.GetObject(0).toString(), QStringLiteral("v"));
    // Add without a value leaves an attached value that reads as 1, and it moved along with "a".
    EXPECT_EQ(list.GetObject(1).toInt(), 1);

    // From z, a, b, c the deletion leaves z, b, c, the exchange gives c, b, z, and the replacement
    // c, B, z. Deleting keeps the capacity; Clear gives it up.
    list.Delete(1);
    list.Exchange(0, 2);
    list.SetStrings(1, QStringLiteral("B"));
    EXPECT_EQ(list.texts(), (QStringList{"c", "B", "z"}));
    EXPECT_EQ(list.Capacity(), 4);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);

    list.SetSorted(false);
    EXPECT_EQ(list.Add(QStringLiteral("q")), 0);
}

struct ErrorCase
{
    // Not just a label: a name starting with "sorted" makes the test sort the list before the
    // call.
    const char *name;
    std::function<void(CStringList &)> call;
    // The source can differ from the method called: Strings reports "Get", SetStrings "Put",
    // Insert "InsertObject" and Add "AddObject".
    const char *source;
    const char *description;
};

class CStringListErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CStringListErrors, raiseTheirSourceAndDescriptionAndLeaveTheListAlone)
{
    const ErrorCase &c = GetParam();
    CStringList list = listOf({"b", "a"});
    if (QByteArray(c.name).startsWith("sorted"))
        list.SetSorted(true);
    // Comes after the list is filled and matters only to the sorted Add; the other calls fail on
    // their index or on the list being sorted.
    list.SetDuplicates(CStringList::dupError);
    const QStringList before = list.texts();

    const VbError e = raisedBy([&] { c.call(list); });
    EXPECT_EQ(e.number, static_cast<qint32>(0x80040001u));
    EXPECT_EQ(e.number, vberr::StringList);
    EXPECT_EQ(e.source, QString::fromLatin1(c.source));
    EXPECT_EQ(e.description, QString::fromLatin1(c.description));
    // The arguments are checked before anything is changed, so texts and attached value must be as
    // they were.
    EXPECT_EQ(list.texts(), before);
    EXPECT_EQ(list.GetObject(0).toInt(), 1);
}

// With two entries, 2 is the first bad index, except for Insert, where 3 is. Exchange(2, 5) has
// two bad indexes and reports the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringListErrors,
    ::testing::Values(
        ErrorCase{"sortedAddDuplicate", [](CStringList &l) { l.Add("A"); },
                  "CStringList.AddObject", "duplicates error"},
        ErrorCase{"deleteNegative", [](CStringList &l) { l.Delete(-1); }, "CStringList.Delete",
                  "Index Error"},
        ErrorCase{"deleteCount", [](CStringList &l) { l.Delete(2); }, "CStringList.Delete",
                  "Index Error"},
        ErrorCase{"exchangeFirst", [](CStringList &l) { l.Exchange(2, 5); },
                  "CStringList.Exchange", "Index1 Error"},
        ErrorCase{"exchangeSecond", [](CStringList &l) { l.Exchange(0, -1); },
                  "CStringList.Exchange", "Index2 Error"},
        ErrorCase{"get", [](CStringList &l) { (void)l.Strings(2); }, "CStringList.Get",
                  "Index Error"},
        ErrorCase{"getObject", [](CStringList &l) { (void)l.GetObject(-1); },
                  "CStringList.GetObject", "Index Error"},
        ErrorCase{"sortedInsert", [](CStringList &l) { l.Insert(0, "c"); },
                  "CStringList.InsertObject", "Can't Insert Object In Sorted List"},
        ErrorCase{"insertBeyondCount", [](CStringList &l) { l.Insert(3, "c"); },
                  "CStringList.InsertObject", "Index Error"},
        ErrorCase{"insertNegative", [](CStringList &l) { l.InsertObject(-1, "c", 5); },
                  "CStringList.InsertObject", "Index Error"},
        ErrorCase{"sortedPut", [](CStringList &l) { l.SetStrings(0, "c"); }, "CStringList.Put",
                  "Can't Put In Sorted List"},
        ErrorCase{"put", [](CStringList &l) { l.SetStrings(2, "c"); }, "CStringList.Put",
                  "Index Error"},
        ErrorCase{"putObject", [](CStringList &l) { l.PutObject(2, 7); }, "CStringList.PutObject",
                  "Index Error"}),
    named::CaseName());

TEST(CStringList, isDigitCharAcceptsOnlyOneHalfWidthDigit)
{
    for (const char *yes : {"0", "5", "9"})
        EXPECT_TRUE(IsDigitChar(QString::fromUtf8(yes))) << yes;
    // "/" and ":" are the neighbours of "0" and "9" in the character table, which tests both edges
    // of the range.
    for (const char *no : {"", "a", "12", "１", "/", ":", " "})
        EXPECT_FALSE(IsDigitChar(QString::fromUtf8(no))) << no;
}
