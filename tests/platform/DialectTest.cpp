/*
 * Tests Dialect's text rewriting. translate turns Jet forms into the file engine's SQL, and
 * likeEscape protects LIKE wildcards. translateForServer numbers bound values as $n, records the
 * kind of each slot, and keeps the file engine's null order, case handling and column spellings.
 */
#include "platform/db/Dialect.h"

#include <gtest/gtest.h>

TEST(Dialect, TranslatesJetForms)
{
    // Each pair is an input and its exact output: #2026-3-9# also gains zero padding, top n moves
    // to a LIMIT placed before any semicolon or closing parenthesis, and Left and Right keep their
    // spacing.
    const struct { const char* jet; const char* sqlite; } cases[] = {
        {"select * from t where F_date <= #1901-08-14#", "select * from t where F_date <= '1901-08-14'"},
        {"select * from t where d = #2026-3-9#", "select * from t where d = '2026-03-09'"},
        {"update c set F_GDflag = true where x = False", "update c set F_GDflag = 1 where x = 0"},
        {"select top 5 F_name from t order by F_ID", "select F_name from t order by F_ID LIMIT 5"},
        {"select top 1 F_name from t;", "select F_name from t LIMIT 1;"},
        {"select * from t where F_ID in (select top 2 F_ID from u) and a=1",
         "select * from t where F_ID in (select F_ID from u LIMIT 2) and a=1"},
        {"select Right(F_code, 3), Left (x,1) from a left join b on a.i=b.i",
         "select jet_right(F_code, 3), jet_left (x,1) from a left join b on a.i=b.i"},
        // Text in quotes and bound names stay as they are.
        {"select 'true #1#' , F_true, :true from t", "select 'true #1#' , F_true, :true from t"},
        {"select 'it''s true' from t", "select 'it''s true' from t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialect::translate(QString::fromUtf8(c.jet)).toStdString(), c.sqlite) << c.jet;
}

TEST(Dialect, LikeEscapeKeepsWildcardsLiteral)
{
    // Backslash is the escape character, so it escapes itself as well as % and _, turning 50%_a\b
    // into 50\%\_a\\b.
    EXPECT_EQ(Dialect::likeEscape(QStringLiteral("50%_a\\b")), QStringLiteral("50\\%\\_a\\\\b"));
}

TEST(Dialect, ServerFormsNumberTheValuesAndKeepTheFileEnginesMeaning)
{
    using Slot = Dialect::ServerStatement::Slot;
    const struct {
        const char* jet;
        const char* server;
        // bound lists the slot kinds in $n order; since each name gets one slot, :v and :V share
        // $1, so names match without regard to case.
        QVector<Slot::Kind> bound;
    } cases[] = {
        {"select * from t where a = ? and b like ? ESCAPE '\\'", "select * from t where a = $1 and b like $2 ESCAPE '\\'",
         {Slot::Positional, Slot::Positional}},
        // One slot per name, however often it is used; a cast stays a cast.
        {"update t set a = :v, b = :w where c = :V", "update t set a = $1, b = $2 where c = $1", {Slot::Named, Slot::Named}},
        {"select substring(x from cast(? as integer)) from t", "select substring(x from cast($1 as integer)) from t",
         {Slot::Positional}},
        // The program clock is bound; Jet's double quotes hold text.
        {"select DateDiff(\"y\",date(),F_date), now() from t", "select DateDiff('y',$1::text,F_date), $2::text from t",
         {Slot::Today, Slot::Now}},
        {"select \"it's\" from t", "select 'it''s' from t", {}},
        // Nulls sort first ascending and last descending, as in the file.
        {"select a from t order by a, b desc", "select a from t order by a NULLS FIRST, b desc NULLS LAST", {}},
        {"select top 3 a from t order by a;", "select a from t order by a NULLS FIRST LIMIT 3;", {}},
        {"select * from (select a from t order by f(a, b)) as x order by [合同编号] Desc",
         "select * from (select a from t order by f(a, b) NULLS FIRST) as x order by \"合同编号\" Desc NULLS LAST", {}},
        // Text compares without regard to case by its type; ifnull is coalesce.
        {"select ifnull(a, 0) from t where F_Name = ? COLLATE NOCASE", "select coalesce(a, 0) from t where F_Name = $1 ",
         {Slot::Positional}},
        // A question mark or a name inside text is text.
        {"select 'a?:b' from t where x = ?", "select 'a?:b' from t where x = $1", {Slot::Positional}},
    };
    // Compares the whole text, blanks included: dropping COLLATE NOCASE leaves the blank that
    // stood before it in place.
    for (const auto& c : cases) {
        const Dialect::ServerStatement st = Dialect::translateForServer(QString::fromUtf8(c.jet));
        EXPECT_EQ(st.text.toStdString(), c.server) << c.jet;
        QVector<Slot::Kind> kinds;
        for (const Slot& s : st.bindings) kinds << s.kind;
        EXPECT_EQ(kinds, c.bound) << c.jet;
    }
    // spellings maps each result name, in lower case, back to the spelling written in the
    // statement, for an alias and for a plain column alike.
    const auto st = Dialect::translateForServer(QStringLiteral("select F_cltID, count(*) as HTcount from Contract"));
    EXPECT_EQ(st.spellings.value(QStringLiteral("htcount")), QStringLiteral("HTcount"));
    EXPECT_EQ(st.spellings.value(QStringLiteral("f_cltid")), QStringLiteral("F_cltID"));
}
