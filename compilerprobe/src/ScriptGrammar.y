/* Test-case scripts: one LOAD section, one COMPILE section and one or more
   RUNTIMEPATTERN sections, in this order. The actions load the project,
   resolve variable paths and check value texts at once; after the first
   error the parse stops. */
%code requires {
#include "Script.h"
#include <projdata/CDisplayInfo.h>
using probe::CVar;
using probe::tagVarValue;
using probe::tagCompileResult;
using probe::CRuntimePattern;
using probe::CTestCase;
}

%code {
#include "ScriptState.h"

#include <projdata/CDisplayInfo.h>

#include <cstring>

using namespace probe;
using probe::script::make;
using probe::script::report;
using probe::script::state;

int probe_yylex();
void probe_yyerror(const char* message);

namespace {

QByteArray owned(char* text)
{
    QByteArray bytes(text ? text : "");
    std::free(text);
    return bytes;
}

}  // namespace
}

%define api.prefix {probe_yy}
%define parse.error custom

%union {
    int ival;
    char* sval;
    CVar* var;
    tagVarValue* varValue;
    tagCompileResult* cmpRst;
    CRuntimePattern* pattern;
    QList<CDisplayInfo*>* infos;
    QList<tagCompileResult*>* cmpRsts;
    QList<CRuntimePattern*>* patterns;
    QList<tagVarValue*>* varValues;
    QList<CVar*>* vars;
}

%token PRO_NAME 258 ADD 259 FIELD 260 DOT 261 LOAD 262 COMPILE 263 RUNTIME 264
%token WRITE_VAR 265 FORCE_VAR 266 UNFORCE_VAR 267 READ_VAR 268 CYCLE_ID 269
%token <sval> CMP_RST 270 CONST_STR 271 EXPCT_INFO 272 ID 273
%token <ival> CONST_VAL 274

%type <sval> pro_name pou_info
%type <infos> load expct_info_list expct_info
%type <cmpRsts> compile cmp_rst_list
%type <cmpRst> cmp_rst
%type <patterns> runtime_list
%type <pattern> runtime
%type <varValues> write_var force_var read_var var_info_list
%type <vars> unforce_var var_list
%type <ival> cycle_set
%type <varValue> var_info
%type <var> var subVar

%destructor { std::free($$); } <sval>

%start script

%%

script
    : load compile runtime_list {
        CTestCase* tc = make<CTestCase>();
        if (tc) {
            tc->projectName = QString::fromLocal8Bit(state().projectName);
            if ($1)
                tc->expectedInfos = *$1;
            tc->compileResults = $2;
            if ($3)
                tc->patterns = *$3;
        }
        state().result = tc;
    }
    ;

load
    : LOAD '{' pro_name expct_info_list '}' {
        state().currentInfos = nullptr;
        const QByteArray name = owned($3);
        if (!state().binder->loadProject(QString::fromLocal8Bit(name))) {
            report("project %s load error\n", name.constData());
            YYABORT;
        }
        $$ = $4;
    }
    | LOAD '{' pro_name '}' {
        const QByteArray name = owned($3);
        if (!state().binder->loadProject(QString::fromLocal8Bit(name))) {
            report("project %s load error\n", name.constData());
            YYABORT;
        }
        $$ = nullptr;
    }
    ;

pro_name
    : PRO_NAME '=' CONST_STR { state().projectName = $3; $$ = $3; }
    ;

expct_info_list
    : expct_info_list expct_info { $$ = state().currentInfos; }
    | expct_info { $$ = state().currentInfos; }
    ;

expct_info
    : EXPCT_INFO '=' CONST_STR {
        std::free($1);
        const QByteArray text = owned($3);
        state().currentInfos = make<QList<CDisplayInfo*>>();
        CDisplayInfo* info = make<CDisplayInfo>();
        if (info) {
            info->setErrorType(1);
            info->setDisplayMsg(QString::fromLocal8Bit(text));
        }
        if (state().currentInfos && info)
            state().currentInfos->append(info);
        $$ = state().currentInfos;
    }
    | EXPCT_INFO ADD CONST_STR {
        std::free($1);
        const QByteArray text = owned($3);
        if (!state().currentInfos)
            state().currentInfos = make<QList<CDisplayInfo*>>();
        CDisplayInfo* info = make<CDisplayInfo>();
        if (info) {
            info->setErrorType(1);
            info->setDisplayMsg(QString::fromLocal8Bit(text));
        }
        if (state().currentInfos && info)
            state().currentInfos->append(info);
        $$ = state().currentInfos;
    }
    ;

compile
    : COMPILE '{' cmp_rst_list '}' { $$ = $3; }
    | COMPILE '{' '}' { $$ = nullptr; }
    ;

cmp_rst_list
    : cmp_rst {
        $$ = make<QList<tagCompileResult*>>();
        if ($$)
            $$->append($1);
    }
    | cmp_rst_list cmp_rst {
        $$ = $1;
        if ($$)
            $$->append($2);
    }
    ;

cmp_rst
    : CMP_RST CONST_VAL ':' CONST_VAL {
        const QByteArray letter = owned($1);
        $$ = make<tagCompileResult>();
        if ($$) {
            $$->key = QString::fromLatin1(letter) + QString::number($2);
            $$->count = $4;
        }
    }
    ;

runtime_list
    : runtime {
        $$ = make<QList<CRuntimePattern*>>();
        if ($$)
            $$->append($1);
    }
    | runtime_list runtime {
        $$ = $1;
        if ($$)
            $$->append($2);
    }
    ;

runtime
    : RUNTIME '{' write_var force_var unforce_var cycle_set read_var '}' {
        $$ = make<CRuntimePattern>();
        if ($$) {
            $$->writeList = $3; $$->forceList = $4; $$->releaseList = $5; $$->cycles = $6; $$->readList = $7;
        }
    }
    | RUNTIME '{' write_var force_var cycle_set read_var '}' {
        $$ = make<CRuntimePattern>();
        if ($$) {
            $$->writeList = $3; $$->forceList = $4; $$->cycles = $5; $$->readList = $6;
        }
    }
    | RUNTIME '{' write_var unforce_var cycle_set read_var '}' {
        $$ = make<CRuntimePattern>();
        if ($$) {
            $$->writeList = $3; $$->releaseList = $4; $$->cycles = $5; $$->readList = $6;
        }
    }
    | RUNTIME '{' write_var cycle_set read_var '}' {
        $$ = make<CRuntimePattern>();
        if ($$) {
            $$->writeList = $3; $$->cycles = $4; $$->readList = $5;
        }
    }
    ;

write_var
    : WRITE_VAR '{' var_info_list '}' { $$ = $3; }
    | WRITE_VAR '{' '}' { $$ = nullptr; }
    ;

force_var
    : FORCE_VAR '{' var_info_list '}' { $$ = $3; }
    | FORCE_VAR '{' '}' { $$ = nullptr; }
    ;

unforce_var
    : UNFORCE_VAR '{' var_list '}' { $$ = $3; }
    | UNFORCE_VAR '{' '}' { $$ = nullptr; }
    ;

cycle_set
    : CYCLE_ID '=' CONST_VAL { $$ = $3; }
    ;

read_var
    : READ_VAR '{' var_info_list '}' { $$ = $3; }
    | READ_VAR '{' '}' { $$ = nullptr; }
    ;

var_list
    : var {
        $$ = make<QList<CVar*>>();
        if ($$)
            $$->append($1);
    }
    | var_list var {
        $$ = $1;
        if ($$)
            $$->append($2);
    }
    ;

var_info_list
    : var_info {
        $$ = make<QList<tagVarValue*>>();
        if ($$)
            $$->append($1);
    }
    | var_info_list var_info {
        $$ = $1;
        if ($$)
            $$->append($2);
    }
    ;

var_info
    : var '=' CONST_STR {
        const QByteArray text = owned($3);
        if (!probe::script::valueSuits(*$1, text))
            YYABORT;
        $$ = make<tagVarValue>();
        if ($$) {
            $$->var = $1;
            $$->value = text;
        }
    }
    ;

var
    : subVar { $$ = $1; }
    | var DOT ID {
        const QByteArray name = owned($3);
        $$ = probe::script::member(*$1, name);
        if (!$$) {
            report("var %s not found\n", name.constData());
            YYABORT;
        }
    }
    | var '[' CONST_VAL ']' {
        $$ = probe::script::element(*$1, $3);
        if (!$$)
            YYABORT;
    }
    ;

subVar
    : FIELD ID {
        const QByteArray name = owned($2);
        $$ = probe::script::variable(QByteArray(), name);
        if (!$$) {
            report("var %s not found", name.constData());
            YYABORT;
        }
    }
    | pou_info ID {
        const QByteArray pou = owned($1);
        const QByteArray name = owned($2);
        $$ = probe::script::variable(pou, name);
        if (!$$) {
            report("var %s not found", name.constData());
            YYABORT;
        }
    }
    ;

pou_info
    : ID FIELD {
        if (!state().binder->hasPou(QString::fromLocal8Bit($1))) {
            report("pou %s not found", $1);
            std::free($1);
            YYABORT;
        }
        $$ = $1;
    }
    ;

%%

void probe_yyerror(const char* message)
{
    report("%s", message);
}

// Bison's verbose message, with "$end" for the end of input.
static int yyreport_syntax_error(const yypcontext_t* ctx)
{
    auto name = [](yysymbol_kind_t kind) -> const char* {
        return kind == YYSYMBOL_YYEOF ? "$end" : yysymbol_name(kind);
    };
    yysymbol_kind_t expected[4];
    const int count = yypcontext_expected_tokens(ctx, expected, 4);
    if (count < 0)
        return count;
    QByteArray message("syntax error");
    const yysymbol_kind_t lookahead = yypcontext_token(ctx);
    if (lookahead != YYSYMBOL_YYEMPTY) {
        message += ", unexpected ";
        message += name(lookahead);
        for (int i = 0; i < count; ++i) {
            message += i == 0 ? ", expecting " : " or ";
            message += name(expected[i]);
        }
    }
    report("%s", message.constData());
    return 0;
}

int probe::script::runParser()
{
    return probe_yyparse();
}
