#pragma once

#include <QObject>
#include <QString>

#include <mutex>
#include <shared_mutex>

// Declares one stored setting of an NTSettings subclass in a single line: the Qt property, its
// "Default" and "Editable" metadata, the getter get<Name>(), the setter set<Name>(value), the
// reset reset<Name>() and the change signal changed<Name>(value).
//
// The default is written once as a C++ expression; moc turns the same tokens into the text of
// the "Default" metadata entry, so the value the object starts with and the value the editors
// and the API show as default cannot drift apart. Write defaults in the forms the metadata
// parser understands: numbers (a trailing "f" is fine), true/false, string literals, QString(),
// Enum::Key.
//
// The setter stores only a different value, then emits its own signal and calls
// changedProperty(), which announces the change and saves the file. Getter and setter may be
// called from any thread: the value is read and stored under the object's value lock, and the
// signals are emitted after the lock is released (receivers in other threads get them queued).
//
// The macro leaves the class in a private section.
#define NT_SETTING(Type, Name, Default)                                                                      \
    Q_PROPERTY(Type Name READ get##Name WRITE set##Name RESET reset##Name NOTIFY changed##Name)              \
    Q_CLASSINFO(#Name "Default", #Default)                                                                   \
    Q_CLASSINFO(#Name "Editable", "true")                                                                    \
public:                                                                                                      \
    Type get##Name() const                                                                                   \
    {                                                                                                        \
        std::shared_lock<std::shared_mutex> locker(valueLock());                                             \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void set##Name(const Type& value)                                                                        \
    {                                                                                                        \
        {                                                                                                    \
            std::lock_guard<std::shared_mutex> locker(valueLock());                                          \
            if (m_##Name == value)                                                                           \
                return;                                                                                      \
            m_##Name = value;                                                                                \
        }                                                                                                    \
        emit changed##Name(value);                                                                           \
        changedProperty(QStringLiteral(#Name));                                                              \
    }                                                                                                        \
    void reset##Name()                                                                                       \
    {                                                                                                        \
        set##Name(Default);                                                                                  \
    }                                                                                                        \
Q_SIGNALS:                                                                                                   \
    void changed##Name(Type value);                                                                          \
                                                                                                             \
private:                                                                                                     \
    Type m_##Name = Default;

// A numeric setting with its "Minimum", "Maximum" and "Step" metadata.
#define NT_SETTING_RANGE(Type, Name, Default, Min, Max, Step)                                                \
    NT_SETTING(Type, Name, Default)                                                                          \
    Q_CLASSINFO(#Name "Minimum", #Min)                                                                       \
    Q_CLASSINFO(#Name "Maximum", #Max)                                                                       \
    Q_CLASSINFO(#Name "Step", #Step)

// One further metadata entry of a setting, e.g. NT_META(HPF, Suffix, "Hz").
#define NT_META(Name, Attribute, Text) Q_CLASSINFO(#Name #Attribute, Text)
