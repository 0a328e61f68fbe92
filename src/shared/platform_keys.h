// The platform the program runs on and its modifier keys, by the names the interface uses:
// the modifier is Command (second modifier Option) on macOS and Control (Alt) elsewhere.
#pragma once

#include <QString>
#include <Qt>

namespace sorvik {

enum class Platform { Windows, MacOS, Other };
Platform current_platform();

// "Command"/"Option" on macOS, "Control"/"Alt" elsewhere.
QString modifier_name(Platform p);
QString second_modifier_name(Platform p);
// "Windows", "MacOS", else the platform's own system name (Linux, FreeBSD, ...).
QString os_name(Platform p);

// Qt reports the Command key of macOS as Control and the Control key as Meta; these give the
// Qt modifier bit of each key by its name.
Qt::KeyboardModifier control_key_bit(Platform p);   // the Control key itself
Qt::KeyboardModifier modifier_bit(Platform p);      // `modifier`
Qt::KeyboardModifier second_modifier_bit(Platform p);  // `second_modifier`

}  // namespace sorvik
