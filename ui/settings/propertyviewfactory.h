#pragma once

#include "ui/settings/propertyeditorrules.h"

class BasePropertyView;
class MetaDescription;
class QWidget;

// Creates the editor a described property gets under PropertyEditorRules.
class PropertyViewFactory
{
public:
    // `columnSpan` (optional) receives 1 or 2: how many grid columns the editor takes.
    static BasePropertyView* getPropertyView(MetaDescription* description, QWidget* parent,
                                             int* columnSpan = nullptr);
    static PropertyEditorRules::Choice choiceFor(const MetaDescription* description);
};
