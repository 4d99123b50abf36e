#pragma once
// The registry of POU classes by language. Each editor library registers its
// POU class with a static registrar, so the model, the project stream, the
// library store and the clipboards create POUs without naming a class:
//
//     VP_REGISTER_POU_CLASS(vp::PouLang::LD, CLDPOU)

#include <QtGlobal>

class CPOU;

class CPOUFactory {
public:
    using Creator = CPOU* (*)();

    // Registers (or replaces) the class of a language; always true.
    static bool Register(quint8 language, Creator create);
    static void Unregister(quint8 language);
    static bool IsRegistered(quint8 language);
    // A new POU of the language's class with its language set; null when
    // no class is registered for it.
    static CPOU* Create(quint8 language);
};

#define VP_POU_CONCAT2(a, b) a##b
#define VP_POU_CONCAT(a, b) VP_POU_CONCAT2(a, b)
#define VP_REGISTER_POU_CLASS(language, Class)                                                          \
    namespace {                                                                                       \
    const bool VP_POU_CONCAT(vpPouClassRegistered_, __LINE__) =                                       \
        CPOUFactory::Register(language, []() -> CPOU* { return new Class; });                         \
    }
