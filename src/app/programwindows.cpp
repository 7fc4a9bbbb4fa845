/*
 * Builds each window from the parts of the main window's state it edits, routes the exchange
 * window's links and text files to the viewers, and hands the rest to the main window.
 */
#include "app/programwindows.h"

#include "viewers/links.h"
#include "viewers/openlink.h"
#include "viewers/viewcmd.h"

namespace dovev {

// The other windows take references into form1_'s state, so form1_ must stay the first member
// declared: members are built in declaration order, not in this list's order.
TProgramWindows::TProgramWindows(const platform::TProgramPlaces& places)
    : form1_(places), form2_(form1_.State().DynSys),
      form4_(form1_.State().Grf, form1_.State().SettingsFile, places.ScreenSize),
      form5_(form1_.State().Exchange, form1_.State().Dir),
      form6_(form1_.State().DynSys, form1_.State().Details, places.RunProcess),
      form7_(places.RunProcess, UserGuideAddress(places.ExeDir)), form8_(form1_.State().Search)
{
    form5_.SetOpenLink([run = places.RunProcess](const std::string& link) { OpenLink(link, run); });
    form5_.SetViewTextFile([this](const std::string& path) { ViewTextFile(path, &form5_); });
    form1_.AttachWindows({form2_, form4_, form5_, form6_, form7_, form8_, form9_});
}

std::vector<QWidget*> TProgramWindows::All()
{
    return {&form1_, &form2_, &form4_, &form5_, &form6_, &form7_, &form8_, &form9_};
}

}  // namespace dovev
