#pragma once
// The pins of the standard operator boxes, which the LD and CFC editors
// draw: how many inputs and outputs an operator has, what they are called
// and which boxes can grow further inputs. Names ignore letter case.

#include <QString>
#include <QStringList>

class COperatorManager {
public:
    COperatorManager() = default;
    COperatorManager(const COperatorManager&) {}
    COperatorManager& operator=(const COperatorManager&) { return *this; }
    virtual ~COperatorManager() = default;

    // AND, ADD, MUL, OR and MUX take further inputs.
    static bool CanOperatorAddInput(const QString& name);
    // Counts (both set to 0 first) and pin names (appended to the lists
    // that are given) of an operator of the catalogue; false, counts 0 and
    // lists untouched for any other name.
    static bool GetOperatorInOutPinInfo(const QString& name, int& inputs, int& outputs, QStringList* inputNames,
                                        QStringList* outputNames);
    static bool IsTypeConversionOperator(const QString& name);
};
