// The filter type toggles, "Filter image" and "Filter all images".
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "filters/filtersettings.h"
#include "filters/ui/settingspanels.h"
#include "filters/ui/workerruns.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"

namespace {

// Selects type, releases the other toggles and puts the type's settings
// page into the notebook as page 3.
void SelectFilterType(QuenlorFrame& frame, FilterType type,
                      std::initializer_list<wxToggleButton*> released, wxWindow* page) {
  filterSettings.filterType = type;
  for (wxToggleButton* button : released) {
    button->SetValue(false);
  }
  frame.FilterAllImagesButton->Enable(type != FilterType::Stack);
  if (frame.Notebook->GetPageCount() > 3) {
    frame.Notebook->RemovePage(3);
  }
  if (page != nullptr) {
    frame.Notebook->InsertPage(3, page, _("Filter Settings"), false);
  }
}

}  // namespace

void QuenlorFrame::OnStandardFilterToggle(wxCommandEvent& /*event*/) {
  SelectFilterType(*this, FilterType::Standard,
                   {IterativeFilterToggleButton, NLMeansFilterToggleButton, StackFilterToggleButton},
                   FilterSettingsScrolledWindow);
}

void QuenlorFrame::OnIterativeFilterToggle(wxCommandEvent& /*event*/) {
  SelectFilterType(*this, FilterType::Iterative,
                   {StandardFilterToggleButton, NLMeansFilterToggleButton, StackFilterToggleButton},
                   IterativeSettingsPanel);
}

void QuenlorFrame::OnStackFilterToggle(wxCommandEvent& /*event*/) {
  SelectFilterType(
      *this, FilterType::Stack,
      {IterativeFilterToggleButton, NLMeansFilterToggleButton, StandardFilterToggleButton},
      StackSettingsPanel);
}

void QuenlorFrame::OnNLMeansFilterToggle(wxCommandEvent& /*event*/) {
  SelectFilterType(
      *this, FilterType::NLMeans,
      {IterativeFilterToggleButton, StackFilterToggleButton, StandardFilterToggleButton},
      NLMeansSettingsPanel);
}

void QuenlorFrame::OnFilterImageButtonClick(wxCommandEvent& /*event*/) {
  if (displayedImageData == nullptr || displayedImage == nullptr || !displayedImage->IsOk()) {
    // A file that could not be read is shown as an empty view: say why
    // again, rather than do nothing in silence.
    if (!shownFileProblem.empty()) {
      ShowMessage(shownFileProblem, _("Error"), wxOK | wxICON_ERROR, this);
    }
    return;
  }
  wxBusyCursor busy;
  CollectFilterParameters();
  if (filterSettings.filterType == FilterType::Iterative && IterativeSettingsPanel != nullptr) {
    IterativeSettingsPanel->ApplySettings();
  }
  FilterImageJob job;
  job.settings = filterSettings;
  if (filterSettings.filterType == FilterType::Stack) {
    for (int row : ImagesGrid->GetSelectedRows()) {
      job.stackPaths.Add(ImagesGrid->GetCellValue(row, 1));
    }
    if (job.stackPaths.GetCount() < 2) {
      ShowMessage(_("At least two images are required."), _("Error"), wxOK | wxICON_ERROR, this);
      return;
    }
  }
  // The Stack's mean has the size of its first file, whatever is shown.
  int width = displayedImage->GetWidth();
  int height = displayedImage->GetHeight();
  if (filterSettings.filterType == FilterType::Stack &&
      !StackDestinationSize(this, job.stackPaths, &width, &height)) {
    return;
  }
  // Without a copy of the image as it is now there could be no Undo, so a
  // failed copy stops the run before anything changes. A photo of today's
  // size takes a second to write: a worker writes it while the window
  // stays alive; the GUI thread only reads the image meanwhile.
  UndoSnapshot snapshot;
  ImageData* holder = displayedImageData.get();
  RunOneStepWithProgress(this, _("Please wait, keeping a copy of the image for Undo"),
                         [&snapshot, holder] { snapshot = WriteUndoSnapshot(holder); });
  if (snapshot.path.empty()) {
    ShowMessage(_("Error, can't save temporary file!"), _("Save temporary file"),
                wxOK | wxICON_ERROR, this);
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  std::unique_ptr<std::uint8_t[]> destination(new (std::nothrow) std::uint8_t[bytes]);
  if (destination == nullptr) {
    wxRemoveFile(snapshot.path);
    ShowMessage(_("Not enough memory to filter the image"), _("Error"), wxOK | wxICON_ERROR, this);
    return;
  }
  job.source = displayedImage->GetData();
  job.destination = destination.get();
  job.width = width;
  job.height = height;
  const bool sameSize = width == displayedImage->GetWidth() && height == displayedImage->GetHeight();
  job.showIntermediate = [this](const wxImage& image) { ShowPreviewImage(&image); };

  // A failure is told by the run itself (a cancel is silent); the image
  // then stays as it is, with nothing to undo.
  const FilterImageRun run = FilterImageWithProgress(this, job);
  bool changed = run.succeeded;
  if (changed && !sameSize) {
    // A new image in the same holder, which keeps the photograph's tags and
    // EXIF: saving writes them with the new size.
    wxImage result(width, height, false);
    changed = result.IsOk();
    if (changed) {
      std::memcpy(result.GetData(), destination.get(), bytes);
      *displayedImage = result;
    } else {
      ShowMessage(_("Not enough memory to filter the image"), _("Error"), wxOK | wxICON_ERROR, this);
    }
  } else if (changed) {
    std::memcpy(displayedImage->GetData(), destination.get(), bytes);
  }
  if (changed) {
    undoHistory.Push(snapshot);
    UndoMenuItem->Enable(true);
    // The result is shown beside the image as it was opened when the user
    // asks for the compare view.
    PreviewOriginalImageCheckBox->Enable();
    compareView = PreviewOriginalImageCheckBox->GetValue();
    if (compareView && originalImage != nullptr) {
      ZoomComparisonImage();
    }
  } else {
    // Nothing changed (a cancelled Standard run hands back no image), so
    // there is nothing to undo.
    wxRemoveFile(snapshot.path);
  }
  // Also replaces an intermediate image that a cancelled run left shown.
  ShowChangedImage();
}

void QuenlorFrame::OnFilterAllImagesButtonClick(wxCommandEvent& /*event*/) {
  SetCursor(wxCursor(wxCURSOR_WAIT));
  CollectFilterParameters();
  wxArrayString paths;
  if (ImagesGrid->GetTable() != nullptr) {
    for (int row = 0; row < ImagesGrid->GetNumberRows(); ++row) {
      paths.Add(ImagesGrid->GetCellValue(row, 1));
    }
  }
  if (IterativeSettingsPanel != nullptr) {
    IterativeSettingsPanel->ApplySettings();
  }
  FilterAllImagesWithProgress(this, paths, filterSettings);
  SetCursor(wxCursor(wxCURSOR_ARROW));
}
