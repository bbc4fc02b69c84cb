#include "bllloginrules.h"

namespace LoginRules {

namespace {
int &duplicateSeconds()
{
    static int seconds = 10;
    return seconds;
}
}

int DuplicateSeconds()
{
    return duplicateSeconds();
}

void SetDuplicateSeconds(int seconds)
{
    duplicateSeconds() = seconds;
}

}
