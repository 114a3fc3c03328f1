#pragma once

#include <string>

#include "platform/engine/component.hpp"

namespace lockhaul {

/// Shows a dialog that lives in another template of the scene (the intro leading into the story),
/// found by its object name when asked, since references by path reach only the own file.
class DialogOpener : public Component {
public:
    /// The name of the dialog's object; the first object of that name is taken, hidden ones
    /// included, persistent objects first, then the scene's, in creation order.
    std::string dialogName;

    /// Shows the dialog; an error line when the scene holds no object of that name.
    void OpenDialog();
};

}  // namespace lockhaul
