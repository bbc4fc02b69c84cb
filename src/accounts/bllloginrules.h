#pragma once
// Rules of a login that the database maintenance obeys as well as the login
// window: an account counts as logged in elsewhere while its last heartbeat
// is younger than DuplicateSeconds (10 s).
namespace LoginRules {
int DuplicateSeconds();
void SetDuplicateSeconds(int seconds);
}
