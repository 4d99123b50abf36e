/* Grammar of IEC 61131-3 declaration text: a POU header with VAR blocks,
   VAR blocks alone, or one TYPE definition.

   The comment association between scanner and actions relies on default
   reductions: a declaration (rules `variable`, `variables`) and an
   enumeration item name are reduced as soon as their last token is shifted,
   before the scanner reads the comment that follows; the POU header and
   enumeration list steps are reduced after the next token was read. Do not
   turn off default reductions or enable LAC. */

%code requires {
#include <declparser/DeclParser.h>

#include <list>
#include <string>

namespace declparser::detail {
struct VarAddr
{
    bool hasAddress = false;
    std::string address;
    std::string leadComment;
};
struct FbSub
{
    bool unnamed = false;
    yyInitValue* node = nullptr;
};
}  // namespace declparser::detail
}

%code {
#include "DeclState.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#define YYMAXDEPTH 100000

using namespace declparser::detail;

/* Display names of tokens in syntax-error messages: the token names as
   declared, with the end of input shown as $end and a character no rule
   uses as $undefined. */
static std::ptrdiff_t tokenDisplayName(char* out, const char* name);
#define yytnamerr tokenDisplayName

namespace {

template <typename T>
void deleteList(std::list<T*>* items)
{
    if (!items)
        return;
    for (T* item : *items)
        delete item;
    delete items;
}

std::string take(std::string* text)
{
    std::string value = std::move(*text);
    delete text;
    return value;
}

yyInitValue* newNode(std::string repeat, std::list<yyInitValue*>* children)
{
    auto* node = new yyInitValue;
    node->repeat = std::move(repeat);
    node->children.swap(*children);
    delete children;
    for (yyInitValue* child : node->children)
        child->parent = node;
    return node;
}

yyInitValue* newRoot(std::list<yyInitValue*>* children)
{
    return newNode(std::string(), children);
}

void adoptEnumComment(yyEnumItem& item)
{
    if (g_scan.assoc == Assoc::AfterEnumItem) {
        item.comment = g_scan.pending;
        discardPending();
    }
}

}  // namespace
}

%define parse.error verbose
%expect 0

%union {
    std::string* text;
    int num;
    std::list<yyVarInfo*>* vars;
    std::list<std::string>* ids;
    declparser::detail::VarAddr* addr;
    yyInitValue* init;
    std::list<yyInitValue*>* inits;
    declparser::detail::FbSub* sub;
    yyType* type;
    std::list<yyEnumItem>* enums;
    yyEnumItem* item;
    tagyyVarGroup* group;
}

/* Token numbers are part of the scanner's contract; the order of the
   declarations fixes the internal numbering and so the order in which
   expected tokens are listed in error messages. */
%token <text> IDENTIFY 258 NUM 259 BASETYPE 260 STRING 261
%token <num> POU_TYPE 262
%token <text> STRTOKEN 263
%token AT 264 RANGE 265 ASSIGN 266
%token <text> ADDRESS 267
%token KEYWORD 268 ARRAY 269 OF 270 POINTER 271 TO 272
%token TYPE 273 END_TYPE 274 STRUCT 275 END_STRUCT 276
%token <num> BEGIN_VAR 277
%token END_VAR 278
%token <num> GROUP_PROPERTY 279
%token <text> SN_CONSTANT 280 UN_CONSTANT 281 R_CONSTANT 282 B_CONSTANT 283 T_CONSTANT 284
%token ':' ';' ',' '(' ')' '[' ']'

%type <num> group_property at_item
%type <group> group
%type <vars> variables variable
%type <ids> identify_list
%type <addr> var_addr
%type <text> return_type var_type var_simple_type string_len arr_dim value const_value num_const enumitem
%type <init> var_init_value num_item fb_item sub_value
%type <inits> fb_items num_items fb_subs
%type <sub> fb_sub
%type <type> types type_content
%type <enums> enum_list
%type <item> assign

/* Values of popped symbols after a syntax error. `groups` has no value of
   its own: the groups live in the process-wide list. */
%destructor { delete $$; } <text> <ids> <addr> <init> <type> <enums> <item> <group>
%destructor { deleteList($$); } <vars> <inits>
%destructor { if ($$) delete $$->node; delete $$; } <sub>

%%

program
    : pou_header groups
    | groups
    | types             { g_build.type = $1; }
    ;

pou_header
    : POU_TYPE IDENTIFY return_type
        {
            auto* pou = new yyPOUInfo;
            pou->name = take($2);
            pou->kind = static_cast<std::uint8_t>($1);
            if ($3)
                pou->returnType = take($3);
            pou->comment = g_scan.pending;
            discardPending();
            if (pou->comment.empty())
                g_scan.assoc = Assoc::AfterPouHeader;
            else
                g_scan.capture = false;
            delete g_build.pou;
            g_build.pou = pou;
        }
    ;

return_type
    : ':' var_type      { $$ = $2; }
    | %empty            { $$ = nullptr; }
    ;

groups
    : groups group      { g_build.groups.push_back($2); }
    | group             { g_build.groups.push_back($1); }
    ;

group
    : BEGIN_VAR group_property variables END_VAR
        {
            giveWaitingComment();
            $$ = new tagyyVarGroup;
            $$->kind = $1;
            $$->properties = $2;
            if ($3) {
                $$->variables.swap(*$3);
                delete $3;
            }
        }
    ;

group_property
    : GROUP_PROPERTY group_property { $$ = $1 | $2; }
    | %empty                        { $$ = 0; }
    ;

variables
    : variables variable
        {
            $$ = $1 ? $1 : new std::list<yyVarInfo*>;
            g_scan.waiting.assign($2->begin(), $2->end());
            $$->splice($$->end(), *$2);
            delete $2;
        }
    | %empty            { $$ = nullptr; }
    ;

variable
    : identify_list at_item var_addr ':' var_type var_init_value ';'
        {
            $$ = new std::list<yyVarInfo*>;
            for (const std::string& name : *$1) {
                auto* var = new yyVarInfo;
                var->name = name;
                var->number = static_cast<std::int16_t>($2);
                var->leadComment = $3->leadComment;
                var->address = $3->address;
                var->type = *$5;
                if ($6)
                    var->initValue = *$6;  /* deep copy; parent links null */
                $$->push_back(var);
            }
            delete $1;
            delete $3;
            delete $5;
            delete $6;
            discardPending();
            g_scan.capture = true;
            g_scan.assoc = Assoc::AfterDeclaration;
        }
    ;

identify_list
    : IDENTIFY ',' identify_list    { $$ = $3; $$->push_front(take($1)); }
    | IDENTIFY                      { $$ = new std::list<std::string>{take($1)}; }
    ;

at_item
    : '(' NUM ')'
        {
            $$ = leadingInt(*$2);
            delete $2;
            g_scan.capture = true;
            g_scan.assoc = Assoc::AfterIdentifier;
        }
    | %empty            { $$ = -1; g_scan.capture = false; }
    ;

var_addr
    : AT ADDRESS
        {
            $$ = new VarAddr;
            $$->hasAddress = true;
            $$->address = take($2);
            $$->leadComment = g_scan.pending;
            discardPending();
        }
    | %empty
        {
            $$ = new VarAddr;
            $$->leadComment = g_scan.pending;
            discardPending();
        }
    ;

var_type
    : var_simple_type
    | BASETYPE '(' const_value RANGE const_value ')'
        {
            $$ = $1;
            *$$ += "(" + take($3) + ".." + take($5) + ")";
        }
    ;

var_simple_type
    : BASETYPE
    | IDENTIFY
    | STRING string_len                         { $$ = $1; *$$ += take($2); }
    | ARRAY '[' arr_dim ']' OF var_type         { $$ = new std::string("ARRAY[" + take($3) + "] OF " + take($6)); }
    | POINTER TO var_type                       { $$ = new std::string("POINTER TO " + take($3)); }
    ;

/* The closing bracket need not match the opening one; both stay as written. */
string_len
    : '(' num_const ']'     { $$ = new std::string("(" + take($2) + "]"); }
    | '(' num_const ')'     { $$ = new std::string("(" + take($2) + ")"); }
    | '[' num_const ')'     { $$ = new std::string("[" + take($2) + ")"); }
    | '[' num_const ']'     { $$ = new std::string("[" + take($2) + "]"); }
    | %empty                { $$ = new std::string; }
    ;

arr_dim
    : num_const RANGE num_const ',' arr_dim     { $$ = $1; *$$ += ".." + take($3) + "," + take($5); }
    | num_const RANGE num_const                 { $$ = $1; *$$ += ".." + take($3); }
    ;

var_init_value
    : ASSIGN fb_items   { $$ = newRoot($2); }
    | ASSIGN num_items  { $$ = newRoot($2); }
    | %empty            { $$ = nullptr; }
    ;

fb_items
    : fb_item                   { $$ = new std::list<yyInitValue*>{$1}; }
    | fb_items ',' fb_item      { $$ = $1; $$->push_back($3); }
    ;

num_items
    : num_item                  { $$ = new std::list<yyInitValue*>{$1}; }
    | num_items ',' num_item    { $$ = $1; $$->push_back($3); }
    ;

num_item
    : num_const '(' num_items ')'   { $$ = newNode(take($1), $3); }
    | value
        {
            $$ = new yyInitValue;
            $$->repeat = "1";
            $$->value = take($1);
        }
    ;

fb_item
    : num_const '(' fb_items ')'    { $$ = newNode(take($1), $3); }
    | '(' fb_subs ')'               { $$ = newNode("1", $2); }
    ;

/* Unnamed values after a member belong to that member: (x := 1, 2, 3). */
fb_subs
    : fb_subs ',' fb_sub
        {
            $$ = $1;
            if ($3->unnamed) {
                yyInitValue* member = $$->back();
                $3->node->parent = member;
                member->children.push_back($3->node);
            } else {
                $$->push_back($3->node);
            }
            delete $3;
        }
    | fb_sub
        {
            if ($1->unnamed) {
                delete $1->node;
                delete $1;
                yyerror("Erroneous Initial value");
                YYERROR;
            }
            $$ = new std::list<yyInitValue*>{$1->node};
            delete $1;
        }
    ;

fb_sub
    : IDENTIFY ASSIGN sub_value
        {
            $$ = new FbSub;
            $$->node = new yyInitValue;
            $$->node->name = take($1);
            $3->parent = $$->node;
            $$->node->children.push_back($3);
        }
    | sub_value
        {
            $$ = new FbSub;
            $$->unnamed = true;
            $$->node = $1;
        }
    ;

sub_value
    : fb_item
    | num_item
    ;

value
    : const_value
    | IDENTIFY
    | STRTOKEN
    ;

types
    : TYPE IDENTIFY ':' type_content END_TYPE
        {
            $$ = $4;
            if ($$)
                $$->name = *$2;
            delete $2;
        }
    ;

type_content
    : STRUCT variables END_STRUCT
        {
            giveWaitingComment();
            auto* type = new yyStructType;
            if ($2) {
                type->members.swap(*$2);
                delete $2;
            }
            $$ = type;
        }
    | '(' enum_list ')' ';'
        {
            auto* type = new yyEnumType;
            type->items.swap(*$2);
            delete $2;
            $$ = type;
        }
    | var_simple_type ';'
        {
            auto* type = new yyAliasType;
            type->baseType = take($1);
            $$ = type;
        }
    | IDENTIFY '(' const_value RANGE const_value ')' ';'
        {
            auto* type = new yySubrangeType;
            type->baseType = take($1);
            type->lower = leadingInt(*$3);
            type->upper = leadingInt(*$5);
            delete $3;
            delete $5;
            $$ = type;
        }
    | BASETYPE '(' const_value RANGE const_value ')' ';'
        {
            auto* type = new yySubrangeType;
            type->baseType = take($1);
            type->lower = leadingInt(*$3);
            type->upper = leadingInt(*$5);
            delete $3;
            delete $5;
            $$ = type;
        }
    | %empty            { $$ = nullptr; }
    ;

const_value
    : num_const
    | R_CONSTANT
    | T_CONSTANT
    | B_CONSTANT
    ;

num_const
    : UN_CONSTANT
    | SN_CONSTANT
    | NUM
    ;

enum_list
    : enum_list ',' assign
        {
            adoptEnumComment(*$3);
            $$ = $1;
            $$->push_back(std::move(*$3));
            delete $3;
        }
    | assign
        {
            adoptEnumComment(*$1);
            $$ = new std::list<yyEnumItem>{std::move(*$1)};
            delete $1;
        }
    ;

assign
    : enumitem ASSIGN value
        {
            $$ = new yyEnumItem;
            $$->name = take($1);
            $$->value = take($3);
        }
    | enumitem
        {
            $$ = new yyEnumItem;
            $$->name = take($1);
        }
    ;

enumitem
    : IDENTIFY
        {
            $$ = $1;
            g_scan.capture = true;
            g_scan.assoc = Assoc::AfterEnumItem;
        }
    ;

%%

static std::ptrdiff_t tokenDisplayName(char* out, const char* name)
{
    std::string shown = name;
    if (shown == "\"end of file\"")
        shown = "$end";
    else if (shown == "\"invalid token\"")
        shown = "$undefined";
    else if (shown.size() >= 2 && shown.front() == '"' && shown.back() == '"')
        shown = shown.substr(1, shown.size() - 2);
    if (out)
        std::memcpy(out, shown.c_str(), shown.size() + 1);
    return static_cast<std::ptrdiff_t>(shown.size());
}

void yyerror(const char* message)
{
    /* After a fatal scanner error its own message was written already; the
       syntax error that ends the parse then is not worth a second line. */
    if (g_scan.fatal)
        return;
    if (g_errorLine == 0)
        g_errorLine = g_scan.tokenLine;
    std::fprintf(stderr, "%s\n", message);
}
