/*
 * Builds the texts of network buttons and brings a box of connected buttons in line with a new
 * network list. A button whose text still matches is kept with its tap action, and only new ones
 * go through wireTap.
 */
#include "app/connected_list.h"

#include <QBoxLayout>
#include <QWidget>

#include "app/custom_button.h"
#include "core/report/visual_width.h"

namespace vorna {

std::string connectedButtonText(const SZtNetwok& network) {
    return network.Id + " \xE2\x88\x9A " + rightAlignString(network.Name, 12);
}

std::string savedButtonText(const std::string& id, const std::string& paddedName) {
    return id + " - " + paddedName;
}

void syncConnectedList(QWidget* box, const std::vector<SZtNetwok>& networks,
                       const std::function<void(CustomButton*)>& wireTap) {
    auto* layout = qobject_cast<QBoxLayout*>(box->layout());
    std::vector<CustomButton*> spare = listButtons(box);

    std::vector<CustomButton*> wanted;
    wanted.reserve(networks.size());
    for (const SZtNetwok& network : networks) {
        const std::string text = connectedButtonText(network);
        CustomButton* button = nullptr;
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if ((*it)->textUtf8() == text) {
                button = *it;
                // Taking the match out of spare lets two networks with equal texts get a button
                // each; what stays in spare is removed below.
                spare.erase(it);
                break;
            }
        }
        if (button == nullptr) {
            button = ButtonNet(text, nullptr, network);
            wireTap(button);
        } else {
            // The text covers only id and name, so the other fields are renewed here even when the
            // layout stays untouched.
            button->Net = network;
        }
        wanted.push_back(button);
    }

    const bool unchanged = spare.empty() && wanted == listButtons(box);
    if (unchanged)
        return;

    box->setUpdatesEnabled(false);
    for (CustomButton* button : spare)
        removeButton(box, button);
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        // Slots before i are already right. From A, B, C to C, A: B is gone, C moves from 1 to 0,
        // and A is then at 1.
        if (layout->indexOf(wanted[i]) != i) {
            layout->removeWidget(wanted[i]);
            layout->insertWidget(i, wanted[i]);
        }
    }
    box->setUpdatesEnabled(true);
}

}  // namespace vorna
