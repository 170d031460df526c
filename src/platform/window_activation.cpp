/*
 * Activates through the toolkit; a null window is ignored.
 */
#include "platform/window_activation.h"

#include <QWindow>

namespace velkin {

void ToolkitWindowActivation::activate(QWindow *window)
{
    if (window)
        window->requestActivate();
}

} // namespace velkin
