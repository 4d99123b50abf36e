// The analyser object: construction and reset, its stacks, the unit
// reductions, the token cursor, error records and the recovery.
#include "SemanticTestSupport.h"

#include <initializer_list>
#include <utility>

namespace {

using semtest::CTestSTPOU;

// A token list built by hand from the C heap (as the tokenizer builds it),
// freed with the tokenizer.
struct HandList {
    // Appends through a pointer to the last link: tail starts at head and moves on to each new
    // node's next, so the nodes keep the given order and an empty list leaves head null. Lines are
    // numbered 1, 2, 3 in that order.
    HandList(std::initializer_list<std::pair<int, const char*>> tokens)
    {
        tagLexicalTokenList** tail = &head;
        int line = 1;
        for (const auto& t : tokens) {
            // calloc leaves next null, which ends the list after the last node without a closing
            // step.
            auto* node = static_cast<tagLexicalTokenList*>(std::calloc(1, sizeof(tagLexicalTokenList)));
            // The literal passed in cannot be freed, so each node gets a heap copy, with one byte
            // more for the terminator strcpy writes.
            node->token.text = static_cast<char*>(std::malloc(std::strlen(t.second) + 1));
            std::strcpy(node->token.text, t.second);
            node->token.code = t.first;
            node->token.line = line++;
            *tail = node;
            tail = &node->next;
        }
    }
    // Frees from the head, wherever the cursor has got to: the analyser only borrows the nodes, so
    // the list must outlive every read through the cursor.
    ~HandList() { CVPFlexLexer().FreeTokenListMem(head); }
    // A copy would free the same nodes a second time.
    HandList(const HandList&) = delete;
    HandList& operator=(const HandList&) = delete;
    tagLexicalTokenList* head = nullptr;
};

// Reads a token from the cursor and frees its text.
struct Read {
    int code;
    QString text;
    int line;
};

// Adds reads that leave no C text behind, and a way to put the automaton in the middle of a parse
// without feeding it the tokens that lead there.
class Analyser : public semtest::AnalyserTest {
protected:
    // Reads the token at the cursor and stays on it: two calls in a row give the same token, and a
    // test moves on with shiftToken().
    Read next()
    {
        tagLexicalToken t = access->nextToken();
        // The text is decoded into a QString of its own before the release, after which t.text may
        // no longer be read.
        Read r{t.code, vp::local8::decode(t.text), t.line};
        pou->ReleaseTokenContent(t);
        return r;
    }
    // Reads the token one past the cursor, which does not move.
    Read lookPast()
    {
        tagLexicalToken t = access->constToken();
        Read r{t.code, vp::local8::decode(t.text), t.line};
        pou->ReleaseTokenContent(t);
        return r;
    }
    // Lays the automaton's stacks out by hand: one state and one item per symbol.
    void layout(const QVector<int>& symbols, const QVector<int>& states)
    {
        access->symbols() = symbols;
        access->states() = states;
        // resize() keeps the items already there and fills up with default ones, so a test that
        // needs an operand on top writes it after this call.
        access->items().resize(symbols.size());
    }
};

TEST(SemanticItem, FreshItemAndCopies)
{
    tagSemanticItem item;
    EXPECT_EQ(item.typeCode, 0u);
    EXPECT_TRUE(item.typeName.isEmpty());
    EXPECT_TRUE(item.fullTypeText.isEmpty());
    EXPECT_TRUE(item.text.isEmpty());
    EXPECT_EQ(item.dimCount, 0);
    EXPECT_EQ(item.dim1Size, 0);
    EXPECT_EQ(item.dim2Size, 0);
    EXPECT_EQ(item.line, 0);
    EXPECT_EQ(item.operandKind, -1);
    EXPECT_TRUE(item.isWritable);
    EXPECT_EQ(item.pinClass, -1);
    EXPECT_FALSE(item.isDirectAddress || item.isEnumVar || item.isElement || item.isConst || item.isFBCall ||
                 item.isProgramName || item.isFunctionName || item.isPointer);

    // Values that differ from the defaults, in fields of several types, so that a copy losing one
    // of them compares unequal to its source.
    item.typeCode = BT_STRING;
    item.typeName = QStringLiteral("STRING(80)");
    item.isPointer = true;
    item.isWritable = false;
    item.pinClass = 1;
    tagSemanticItem copy(item);
    EXPECT_EQ(copy, item);
    tagSemanticItem assigned;
    assigned = item;
    EXPECT_EQ(assigned, item);
    // One flag is enough to break equality. Later tests compare whole items and rely on that.
    assigned.isFBCall = true;
    EXPECT_NE(assigned, item);
}

TEST_F(Analyser, FreshAnalyser)
{
    EXPECT_EQ(access->states(), QVector<int>{0});
    EXPECT_EQ(access->symbols(), QVector<int>{1000});
    ASSERT_EQ(access->items().size(), 1);
    // The bottom item is not a default one: its typeCode has all bits set, where a fresh
    // tagSemanticItem has 0.
    EXPECT_EQ(access->items().first().typeCode, static_cast<unsigned int>(-1));
    ASSERT_EQ(access->recovery().size(), 1);
    // The third field is the token that recovery skips to: 59 is ';', as 275 is END_WHILE in the
    // loop tests below.
    EXPECT_EQ(access->recovery().first(), (tagRecoveryEntry{501, 1000, 59}));
    EXPECT_TRUE(access->params().isEmpty());
    // 1000 serves both as the bottom symbol and as the token code for the end of input.
    EXPECT_EQ(access->curToken().code, 1000);
    EXPECT_EQ(access->curToken().line, 1);
    EXPECT_EQ(access->curToken().text, nullptr);
    EXPECT_TRUE(access->noError());
    EXPECT_FALSE(access->hasError());
    EXPECT_EQ(access->loopDepth(), 0);
    EXPECT_EQ(access->curCallParamCount(), 0);
}

TEST_F(Analyser, ConstructionEmptiesThePousSyntaxStack)
{
    // The fixture's parser goes before the elements are pushed, so only the constructor below can
    // have emptied the stack. The access object wraps the deleted parser and goes with it; it
    // stays null for the rest of the test.
    parse.reset();
    access.reset();
    pou->elements << new CStatementNOP << new CStatementList;
    parse.reset(new CIECParse(pou));  // the leak checker sees whether both were deleted
    EXPECT_TRUE(pou->elements.isEmpty());
}

TEST_F(Analyser, StackOperations)
{
    access->states() << 4 << 5;
    access->symbols() << 256 << 59;
    // Counts run from the top: {0, 4, 5} less 2 leaves {0}. The symbols hold three entries when
    // five are asked for, and the bottom 1000 goes with the others.
    access->stateRemoveTop(2);
    access->symbolRemoveTop(5);  // more than there are: the stack empties, nothing else
    EXPECT_EQ(access->states(), QVector<int>{0});
    EXPECT_TRUE(access->symbols().isEmpty());
    // The bottom state has no protection either: 3 asked for, 1 there, none left.
    access->stateRemoveTop(3);
    EXPECT_TRUE(access->states().isEmpty());

    tagSemanticItem top;
    top.text = QStringLiteral("x");
    access->items() << top;
    EXPECT_EQ(access->semanticTopAndDel(), top);
    // Only the analyser's own bottom item is left by now, and it goes as well. The pop that
    // follows finds an empty stack and gives a default item.
    access->semanticRemoveTop(4);
    EXPECT_EQ(access->semanticTopAndDel(), tagSemanticItem());
    EXPECT_TRUE(access->items().isEmpty());

    auto* first = new CStatementNOP;
    auto* second = new CStatementEXIT;
    pou->elements << first << second;
    // The pop passes ownership to the caller, hence the delete.
    EXPECT_EQ(access->syntaxElemAndDel(), second);
    delete second;
    EXPECT_EQ(pou->elements.size(), 1);
    // Two asked for with one left. As nothing is deleted, first is still valid and the test has to
    // free it.
    access->syntaxElemRemoveTop(2);  // pops without deleting
    EXPECT_TRUE(pou->elements.isEmpty());
    delete first;
    // An empty stack gives null here, so a caller has to check before using the element.
    EXPECT_EQ(access->syntaxElemAndDel(), nullptr);

    for (int i = 0; i < 5; ++i) {
        tagSemanticItem arg;
        arg.line = i;
        access->params() << arg;
    }
    access->removeParamForFun(3, 99);
    ASSERT_EQ(access->params().size(), 2);
    EXPECT_EQ(access->params().last().line, 1);
}

TEST_F(Analyser, UnitReductionsKeepTheItem)
{
    struct Case {
        void (CIECParseTestAccess::*reduce)();
        int symbol;
    };
    // Each reduction with the symbol it must leave. Rule 72 and state046 both end in 534.
    const Case cases[] = {{&CIECParseTestAccess::reduceByRule54, 527}, {&CIECParseTestAccess::reduceByRule57, 528},
                          {&CIECParseTestAccess::reduceByRule62, 530}, {&CIECParseTestAccess::reduceByRule68, 532},
                          {&CIECParseTestAccess::reduceByRule72, 534}, {&CIECParseTestAccess::state046, 534}};
    for (const Case& c : cases) {
        tagSemanticItem operand;
        operand.typeCode = BT_DINT;
        operand.text = QStringLiteral("d");
        // Laid out afresh for each case, since the reduction before has changed the stacks. One
        // symbol above the bottom is all that these reductions take.
        layout({1000, 538}, {0, 48});
        access->items().last() = operand;
        (access.get()->*c.reduce)();
        // State 48 is popped and none is pushed, while the symbols get their replacement. The
        // states are therefore one short until the automaton moves on from state 0 with the new
        // symbol.
        EXPECT_EQ(access->states(), QVector<int>{0});
        EXPECT_EQ(access->symbols(), (QVector<int>{1000, c.symbol}));
        EXPECT_EQ(access->topSymbol(), c.symbol);
        ASSERT_EQ(access->items().size(), 2);
        EXPECT_EQ(access->items().last(), operand);
    }
}

TEST_F(Analyser, CursorGivesKeywordsTheirUniformSpelling)
{
    QByteArray text("end_if Then Then1 := <> mod elsif ; $");
    tagLexicalTokenList* list = nullptr;
    CVPFlexLexer().GetTokenListForST(text.data(), list);
    access->tokenNode() = list;
    // Keywords come out in capitals however they were typed: "end_if" as END_IF, "Then" as THEN.
    // Then1 only begins like a keyword; it is an identifier, 256, and keeps its case.
    const Read expected[] = {{273, QStringLiteral("END_IF"), 1},  {270, QStringLiteral("THEN"), 1},
                             {256, QStringLiteral("Then1"), 1},   {259, QStringLiteral(":="), 1},
                             {265, QStringLiteral("<>"), 1},      {263, QStringLiteral("MOD"), 1},
                             {272, QStringLiteral("ELSIF"), 1},   {';', QStringLiteral(";"), 1},
                             {269, QStringLiteral("$"), 1}};
    for (const Read& e : expected) {
        const Read r = next();
        EXPECT_EQ(r.code, e.code) << e.text.toStdString();
        EXPECT_EQ(r.text, e.text);
        access->shiftToken();
    }
    EXPECT_EQ(next().code, 1000);
    access->shiftToken();  // past the end: nothing happens
    EXPECT_EQ(access->tokenNode(), nullptr);
    // The cursor has run to null without freeing a node, so the list is freed from its head.
    CVPFlexLexer().FreeTokenListMem(list);
}

TEST_F(Analyser, TokenReadAsEndIfAndLookPast)
{
    HandList list{{281, "endif"}, {'-', "-"}, {257, "5"}};
    access->tokenNode() = list.head;
    Read r = next();
    // Only the spelling is made uniform. The code stays 281, where "end_if" came from the
    // tokenizer as 273 above.
    EXPECT_EQ(r.code, 281);
    EXPECT_EQ(r.text, QStringLiteral("END_IF"));
    access->shiftToken();
    // Past a '-': the literal, as written, without moving.
    r = lookPast();
    EXPECT_EQ(r.code, 257);
    EXPECT_EQ(r.text, QStringLiteral("5"));
    EXPECT_EQ(next().code, '-');
    access->shiftToken();
    // On the last token: look-past gives the end of input, next the token itself.
    r = lookPast();
    EXPECT_EQ(r.code, 1000);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(next().code, 257);
}

TEST_F(Analyser, EmptyBodyGivesEndOfInputAtOnce)
{
    const Read r = next();
    EXPECT_EQ(r.code, 1000);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(r.line, 1);
    // The end of input has no node to take a line from, so it reports the current token's: 1 on a
    // fresh analyser, 7 once that is set.
    access->curToken().line = 7;
    EXPECT_EQ(next().line, 7);
}

TEST_F(Analyser, ErrorRecordOfAnSTPou)
{
    access->setErrorInfo(QStringLiteral("标识符 'q' 未定义"), 2501, 0, false);
    access->setErrorInfo(QStringLiteral("常量超出类型%1取值范围"), 2502, 12, true);
    access->setErrorInfo(QStringLiteral("ST语言中不支持该操作"), 2645, -4, false);
    const QList<CError*>& errors = pou->GetErrorList();
    ASSERT_EQ(errors.size(), 3);

    EXPECT_EQ(errors[0]->GetErrorContent(), QStringLiteral("行号1标识符 'q' 未定义"));
    EXPECT_EQ(errors[0]->GetErrorIndex(), 2501);
    EXPECT_FALSE(errors[0]->IsWarning());
    const CElementPosition& at = errors[0]->GetElementPosition();
    EXPECT_EQ(at.GetModuleType(), 2);
    EXPECT_EQ(at.GetModuleName(), QStringLiteral("Main"));
    EXPECT_TRUE(at.GetSubName().isEmpty());
    // The first position value repeats the line shown in the text; the other three stay 0.
    EXPECT_EQ(at.GetValue1(), 1);
    EXPECT_EQ(at.GetValue2(), 0);
    EXPECT_EQ(at.GetValue3(), 0);
    EXPECT_EQ(at.GetValue4(), 0);

    // 2502 carries its heading; %1 in a text stays as it is.
    EXPECT_EQ(errors[1]->GetErrorContent(), QStringLiteral("行号12类型错误：常量超出类型%1取值范围"));
    EXPECT_TRUE(errors[1]->IsWarning());
    EXPECT_EQ(errors[1]->GetElementPosition().GetValue1(), 12);
    EXPECT_EQ(errors[2]->GetErrorContent(), QStringLiteral("行号1ST语言中不支持该操作"));

    // Reporting changes no analyser state.
    EXPECT_TRUE(access->noError());
    EXPECT_FALSE(access->hasError());
}

TEST_F(Analyser, ErrorRecordOfAnSFCPou)
{
    auto* sfc = semtest::stPou(*project, QStringLiteral("SEQ"));
    ASSERT_NE(sfc, nullptr);
    // A second parser on another POU: the record must land in the list of the POU it was built
    // for, with module type 3 where the ST POU above has 2.
    CIECParse other(sfc);
    CIECParseTestAccess(other).setErrorInfo(QStringLiteral("变量 'n' 所属的类型不存在"), 2668, 3, false);
    ASSERT_EQ(sfc->GetErrorList().size(), 1);
    const CError* e = sfc->GetErrorList().first();
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("行号3变量 'n' 所属的类型不存在"));
    EXPECT_EQ(e->GetErrorIndex(), 2668);
    EXPECT_EQ(e->GetElementPosition().GetModuleType(), 3);
    EXPECT_EQ(e->GetElementPosition().GetModuleName(), QStringLiteral("SEQ"));
    EXPECT_EQ(e->GetElementPosition().GetValue1(), 3);
}

// a := 1; b := ; c := 2;  with the error at the second ';'
TEST_F(Analyser, RecoveryDropsOnlyTheBrokenStatement)
{
    HandList rest{{';', ";"}, {256, "c"}, {259, ":="}, {257, "2"}, {';', ";"}};
    access->tokenNode() = rest.head;
    pou->elements << new CStatementASGN;  // the first statement
    layout({1000, 501, 538, 259}, {0, 11, 25, 59});
    // A made-up address that must never be dereferenced. It only has to differ from null so that
    // the clearing shows.
    access->calleeDB() = reinterpret_cast<CBaseDB*>(quintptr(0x10));
    access->paramName() = QStringLiteral("IN");

    access->handleError();

    // The 501 goes together with the broken 538 and 259, yet the first statement is not lost: its
    // element stays on the POU's syntax stack.
    EXPECT_EQ(access->symbols(), QVector<int>{1000});
    EXPECT_EQ(access->states(), QVector<int>{0});
    EXPECT_EQ(access->items().size(), 1);
    EXPECT_EQ(pou->elements.size(), 1);
    ASSERT_NE(access->tokenNode(), nullptr);
    EXPECT_EQ(access->tokenNode()->token.code, 256);  // resumes at c
    EXPECT_EQ(access->calleeDB(), nullptr);
    EXPECT_TRUE(access->paramName().isEmpty());
    EXPECT_EQ(access->recovery().size(), 1);  // the bottom entry stays
}

// WHILE x DO y := ; END_WHILE; EXIT;  with the error directly in the body
TEST_F(Analyser, RecoveryDropsAWholeLoop)
{
    HandList rest{{';', ";"}, {275, "END_WHILE"}, {';', ";"}, {288, "EXIT"}, {';', ";"}};
    access->tokenNode() = rest.head;
    layout({1000, 274, 525, 277, 538, 259}, {0, 7, 53, 87, 25, 59});
    // Pushed in the order the constructs open, the innermost last. Both must go with the loop; an
    // entry left behind would name a symbol no longer on the stack.
    access->recovery() << tagRecoveryEntry{274, -1, 275} << tagRecoveryEntry{277, 501, 59};
    access->loopDepth() = 1;

    access->handleError();

    EXPECT_EQ(access->symbols(), QVector<int>{1000});
    EXPECT_EQ(access->states(), QVector<int>{0});
    EXPECT_EQ(access->loopDepth(), 0);  // a later EXIT is outside any loop
    EXPECT_EQ(access->recovery(), (QVector<tagRecoveryEntry>{{501, 1000, 59}}));
    ASSERT_NE(access->tokenNode(), nullptr);
    // The first ';' closes only the broken statement and is skipped in the search for END_WHILE.
    // END_WHILE itself is consumed, but the ';' behind it is not.
    EXPECT_EQ(access->tokenNode()->token.code, ';');
    EXPECT_EQ(access->tokenNode()->next->token.code, 288);
}

// WHILE x DO a := 1; b := ; END_WHILE  with the error in the body's second statement
TEST_F(Analyser, RecoveryInALaterBodyStatementDropsTheLoopToo)
{
    HandList rest{{';', ";"}, {275, "END_WHILE"}};
    access->tokenNode() = rest.head;
    // Unlike the layout before, a 501 lies between 277 and the broken statement. The outcome must
    // be the same.
    layout({1000, 274, 525, 277, 501, 538, 259}, {0, 7, 53, 87, 102, 25, 59});
    access->recovery() << tagRecoveryEntry{274, -1, 275} << tagRecoveryEntry{277, 501, 59};
    access->loopDepth() = 1;

    access->handleError();

    EXPECT_EQ(access->symbols(), QVector<int>{1000});
    EXPECT_EQ(access->loopDepth(), 0);
    EXPECT_EQ(access->tokenNode(), nullptr);  // END_WHILE was the last token
}

TEST_F(Analyser, RecoveryWithoutEndWhileStopsAtTheEnd)
{
    HandList rest{{';', ";"}, {256, "z"}, {';', ";"}};
    access->tokenNode() = rest.head;
    layout({1000, 274, 525}, {0, 7, 53});
    access->recovery() << tagRecoveryEntry{274, -1, 275};
    access->loopDepth() = 1;
    access->handleError();
    // No 275 follows, so the search uses up all three tokens and ends with a null cursor. The
    // stacks are unwound all the same.
    EXPECT_EQ(access->tokenNode(), nullptr);
    EXPECT_EQ(access->symbols(), QVector<int>{1000});
}

TEST_F(Analyser, RecoveryWithoutAPointChangesNothing)
{
    HandList rest{{';', ";"}};
    access->tokenNode() = rest.head;
    layout({1000, 538}, {0, 25});
    // Replaces the bottom entry too. The one left names 274, which is not among the symbols 1000
    // and 538, so there is nowhere to cut back to and even the ';' stays unread.
    access->recovery() = {tagRecoveryEntry{274, -1, 275}};
    access->handleError();
    EXPECT_EQ(access->symbols(), (QVector<int>{1000, 538}));
    EXPECT_EQ(access->states(), (QVector<int>{0, 25}));
    EXPECT_EQ(access->tokenNode(), rest.head);
    EXPECT_EQ(access->recovery().size(), 1);
}

TEST_F(Analyser, SkippingToEndCaseForgetsTheLabelsOfThatCase)
{
    HandList rest{{257, "3"}, {284, "END_CASE"}, {';', ";"}};
    access->tokenNode() = rest.head;
    access->caseLabels() << tagSubRange{1, 1} << tagSubRange{2, 2} << tagSubRange{5, 9} << tagSubRange{7, 7};
    // A mark is the index where a CASE's labels begin: the outer one has 0 and 1, the inner one 2
    // and 3.
    access->caseLabelMarks() << 0 << 2;
    // Passing END_CASE cuts the labels back to the last mark, 2, and drops that mark. Otherwise
    // the labels 5..9 and 7 would count as the outer CASE's.
    access->findTokenOrEnd(284);
    EXPECT_EQ(access->caseLabels().size(), 2);
    EXPECT_EQ(access->caseLabelMarks(), QVector<int>{0});
    ASSERT_NE(access->tokenNode(), nullptr);
    EXPECT_EQ(access->tokenNode()->token.code, ';');
}

TEST_F(Analyser, DestructionFreesEveryRecordOnce)
{
    // Literals queued and not yet taken, literals taken, open CASE sets and
    // the current token's text: the leak checker sees whether all go.
    tagSemanticItem taken;
    tagSemanticItem waiting;
    semtest::LexedToken five(QStringLiteral("5"));
    semtest::LexedToken real(QStringLiteral("1.5"));
    ASSERT_TRUE(access->constantType(five.token(), taken));
    ASSERT_TRUE(access->constantType(real.token(), waiting));
    EXPECT_EQ(access->owned().size(), 2);
    // Taking a record removes it from the pending ones and returns the same pointer. The test does
    // not delete it, so the analyser still has to.
    EXPECT_EQ(access->elemTextInfoAndDel(taken), taken.constInfo);
    EXPECT_EQ(access->pending(), QList<CElementTextInfo*>{waiting.constInfo});
    access->caseValueSets() << new tagCaseValueSet << new tagCaseValueSet;
    access->caseValueSets().last()->values << 3;
    pou->SetTokenContent(access->curToken(), QStringLiteral("END_IF"));
    // The destruction under test. The access object wraps the parser and must not be used between
    // the two resets.
    parse.reset();
    access.reset();
    // Nothing is left to compare: the test fails by a crash on a double free or by the leak
    // checker's report.
    SUCCEED();
}

}  // namespace
