#pragma once
// Changes that list windows follow: a window that stored records announces
// it, and every list window showing such records lists them again; another
// operator logging in empties what the lists show.
#include <functional>

class QObject;
class QWidget;

namespace Windows {

// What changed: records of a kind were stored (by any window), or another
// operator logged in.
enum class Change { Operator, Customers, Enquiries, Stock, SellOrders, Purchases };
// Runs `work` whenever the change is announced, as long as `receiver` lives.
void follow(QObject *receiver, Change change, std::function<void()> work);
// Tells every window that follows the change.
void announce(Change change);
// Empties the lists of a window: the rows of its query models and item
// models and the texts of its footers.
void emptyLists(QWidget *window);

}
