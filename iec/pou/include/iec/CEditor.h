#pragma once
// The second base of every POU editor window (ST, LD, CFC, SFC) beside its
// widget base: the window's active flag and the do-nothing defaults of the
// edit interface that the editor windows declare their own versions of.

#include <QString>

#include <cstdio>

class CEditor {
public:
    CEditor() = default;
    CEditor(const CEditor&) = default;
    CEditor& operator=(const CEditor&) = default;
    virtual ~CEditor() = default;

    virtual void setActived(bool active) { m_active = active; }
    virtual bool getActived() { return m_active; }

    bool save(FILE* /*file*/, int /*mode*/) { return true; }
    bool isPOUModified() { return true; }
    bool defineVar(const QString& /*name*/) { return true; }
    bool addWatch(const QString& /*name*/) { return true; }

protected:
    quint8 m_editorFlag = 0;  // cleared on construction, copied with the editor
    bool m_active = false;
};
