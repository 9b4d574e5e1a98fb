/*
 * Reconciles a box of buttons with a fresh set of network records, using the button text as the
 * key. Each record claims an existing button with the same text or gets a new one; unclaimed
 * buttons are removed and the rest put in order. The context menu is attached once, when a button
 * is made, and reads the button's record at each opening, so replacing the record is enough to
 * keep it current.
 */
#include "app/windows/connected_list.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include "app/windows/custom_button.h"
#include "app/windows/main_window_texts.h"
#include "app/windows/notices.h"
#include "core/report/visual_width.h"

namespace vorna {

namespace {

QString addressesOf(const SZtNetwok& network) {
    QStringList addresses;
    for (const std::string& address : network.AssignedAddresses)
        addresses << QString::fromStdString(address);
    return addresses.join(QLatin1Char('\n'));
}

void copyToClipboard(QWidget* from, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    showPupWin(from->window(), texts::copied().arg(text), Importance::Standard);
}

// The right button's menu: the network's members, then the network's id and each of its
// addresses to the clipboard, as the button's record has them when the menu opens.
void offerMenu(CustomButton* button, const std::function<void(const std::string&)>& openMembers) {
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        button, &QWidget::customContextMenuRequested, button,
        [button, openMembers](const QPoint& at) {
            if (!button->Net)
                return;
            auto* menu = new QMenu(button);
            // Each opening builds a new menu as a child of the button; without this they would
            // pile up until the button goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            if (openMembers) {
                QAction* members = menu->addAction(texts::networkMembers());
                members->setObjectName("openMembers");
                // The id is captured by value because popup returns at once and a refresh may
                // replace Net while the menu is still open.
                QObject::connect(members, &QAction::triggered, button,
                                 [openMembers, id = button->Net->Id] { openMembers(id); });
                menu->addSeparator();
            }
            const QString id = QString::fromStdString(button->Net->Id);
            QObject::connect(menu->addAction(texts::copyNetworkId()), &QAction::triggered, button,
                             [button, id] { copyToClipboard(button, id); });
            for (const std::string& address : button->Net->AssignedAddresses) {
                const QString text = QString::fromStdString(address);
                QObject::connect(menu->addAction(texts::copyAddress().arg(text)),
                                 &QAction::triggered, button,
                                 [button, text] { copyToClipboard(button, text); });
            }
            menu->popup(button->mapToGlobal(at));
        });
}

}  // namespace

// This text is also what syncConnectedList matches on: a renamed network gets a new button, while
// a change of addresses or status keeps the old one.
std::string connectedButtonText(const SZtNetwok& network) {
    return network.Id + " \xE2\x88\x9A " + rightAlignString(network.Name, 12);
}

std::string savedButtonText(const std::string& id, const std::string& paddedName) {
    return id + " - " + paddedName;
}

void syncConnectedList(QWidget* box, const std::vector<SZtNetwok>& networks,
                       const std::function<void(CustomButton*)>& wireTap,
                       const std::function<void(const std::string&)>& openMembers) {
    auto* layout = qobject_cast<QBoxLayout*>(box->layout());
    std::vector<CustomButton*> spare = listButtons(box);

    std::vector<CustomButton*> wanted;
    wanted.reserve(networks.size());
    for (const SZtNetwok& network : networks) {
        const std::string text = connectedButtonText(network);
        CustomButton* button = nullptr;
        // A claimed button leaves spare, so two networks with equal texts end up with two buttons.
        // The loop must stop after erase, which invalidates the iterator.
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if ((*it)->textUtf8() == text) {
                button = *it;
                spare.erase(it);
                break;
            }
        }
        if (button == nullptr) {
            // The button has no parent until insertWidget below puts it in the box.
            button = ButtonNet(text, nullptr, network);
            wireTap(button);
            offerMenu(button, openMembers);
        } else {
            button->Net = network;
        }
        button->setDetail(addressesOf(network));
        button->setNetworkStatus(network.Status);
        wanted.push_back(button);
    }

    // The records, details and statuses are already updated here; only the layout work is skipped.
    // A new button is not in the box yet, so it makes the lists differ.
    const bool unchanged = spare.empty() && wanted == listButtons(box);
    if (unchanged)
        return;

    box->setUpdatesEnabled(false);
    for (CustomButton* button : spare)
        removeButton(box, button);
    // After step i, positions 0 to i hold their final buttons. From A, B, C to C, A, B only C
    // moves: it is found at 2 and put at 0, which leaves A at 1 and B at 2. A new button has index
    // -1 and is always inserted.
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        if (layout->indexOf(wanted[i]) != i) {
            layout->removeWidget(wanted[i]);
            layout->insertWidget(i, wanted[i]);
        }
    }
    box->setUpdatesEnabled(true);
}

}  // namespace vorna
