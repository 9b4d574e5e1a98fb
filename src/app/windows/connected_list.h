#pragma once
// Bringing the connected list in line with the networks of one refresh.
#include <functional>
#include <string>
#include <vector>

#include "core/service/records.h"

class QWidget;

namespace vorna {

class CustomButton;

// "<Id> √ <Name padded to 12 columns>"
std::string connectedButtonText(const SZtNetwok& network);
// "<Id> - <name>", the name already padded (or empty).
std::string savedButtonText(const std::string& id, const std::string& paddedName);

// Leaves exactly one button per network in the list, in the order given, each carrying a copy
// of its network's record. A button whose text is still wanted is kept (with the new record)
// instead of being replaced, so its hover, focus and a press in progress survive; new buttons
// get their tap action from wireTap. Nothing is relaid out when nothing changed. Each button's
// right-button menu opens the network's members (openMembers, with its id) and copies its id and
// addresses.
void syncConnectedList(QWidget* box, const std::vector<SZtNetwok>& networks,
                       const std::function<void(CustomButton*)>& wireTap,
                       const std::function<void(const std::string&)>& openMembers = {});

}  // namespace vorna
