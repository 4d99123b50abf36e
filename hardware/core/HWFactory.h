#pragma once
// The node class factory: every node of the hardware tree is created by its
// class name (the exact bytes of its meta-object class name), from the
// project stream and from the add-device road. One registry per process;
// registering a name again replaces its creator.
//
// Each folder of the hardware library exports one registration function
// for its classes; the data container runs them all (HWRegisterAllClasses)
// whenever it is constructed, so no class depends on a static registrar
// surviving the link.

#include <QByteArray>
#include <QList>
#include <QObject>

class CUnknown;

using HWCreator = QObject* (*)(QObject* parent);

// Inserts or replaces the creator of a class name.
void HWRegisterCreator(const QByteArray& className, HWCreator creator);

template <class T>
void HWRegisterClass()
{
    HWRegisterCreator(QByteArray(T::staticMetaObject.className()),
                      [](QObject* parent) -> QObject* { return new T(parent); });
}

// A new object of the named class with that parent, or null for a name
// that is not registered (exact, case-sensitive).
QObject* HWCreateObject(const QByteArray& className, QObject* parent);

// The names registered now, and whether one is.
QList<QByteArray> HWRegisteredClasses();
bool HWIsRegistered(const QByteArray& className);

// The class names of the product's node classes in registration order (the
// classes come with their folders; this is the list they are held to).
const QList<QByteArray>& HWProductClassNames();

// A folder's registration function; HWRegisterAllClasses runs every one
// added, in the order added (adding one twice keeps one).
using HWRegistrar = void (*)();
void HWAddRegistrar(HWRegistrar registrar);
void HWRegisterAllClasses();

// The class name made from a model name: "C" + the model with every "-"
// replaced by "_" and every blank removed ("NX-7 76" gives "CNX_776").
QString HWClassNameOfModel(const QString& model);
