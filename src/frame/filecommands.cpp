// The commands that choose which file the image view shows and write it
// back: Open File, the images grid's selection, AddImage, Close File, Save,
// Save As and Undo.
#include <wx/checkbox.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>

#include "filters/filtersettings.h"
#include "filters/ui/workerruns.h"
#include "frame/quenlorframe.h"
#include "frame/savejpgfiledialog.h"
#include "frame/userprompts.h"
#include "imagefiles/safefile.h"
#include "imagefiles/thumbnail.h"
#include "imagefiles/ui/imagecellrenderer.h"

void QuenlorFrame::FreeImageView() {
  if (displayedImageData != nullptr) {
    displayedImageData->Clear();
    displayedImageData.reset();
  }
  displayedImage = nullptr;
  displayedBitmap.reset();
  previewBitmap.reset();
  comparisonBitmap.reset();
}

void QuenlorFrame::ShowFileAsOpened(const wxString& path) {
  ShowImageFile(path);
  comparisonBitmap.reset();
  // A pixel copy, not a second reference to the displayed bitmap's data.
  comparisonBitmap = std::make_unique<wxBitmap>(
      displayedBitmap->IsOk() ? displayedBitmap->GetSubBitmap(wxRect(displayedBitmap->GetSize()))
                              : wxBitmap());
  originalImage.reset();
  originalImage = std::make_unique<wxImage>(displayedImage != nullptr && displayedImage->IsOk()
                                                ? displayedImage->Copy()
                                                : wxImage());
  dividerX = displayedBitmap->IsOk() ? displayedBitmap->GetWidth() / 2 : 0;
  currentPath = path;
}

void QuenlorFrame::EnableImageControls() {
  for (wxWindow* window : std::initializer_list<wxWindow*>{
           FilterImageButton, ZoomSlider, ZoomPercentageStaticText, StandardFilterToggleButton,
           IterativeFilterToggleButton, StackFilterToggleButton, NLMeansFilterToggleButton}) {
    window->Enable();
  }
  FilterAllImagesButton->Enable(filterSettings.filterType != FilterType::Stack);
  SaveMenuItem->Enable(true);
  SaveAsMenuItem->Enable(true);
  CloseFileMenuItem->Enable(true);
}

void QuenlorFrame::EndCompareView() {
  PreviewOriginalImageCheckBox->SetValue(false);
  PreviewOriginalImageCheckBox->Disable();
  compareView = false;
}

void QuenlorFrame::OnOpenFile(wxCommandEvent& /*event*/) {
  const wxArrayString paths = ChooseFiles(*OpenFileDialog);
  if (paths.IsEmpty()) {
    return;
  }
  FreeImageView();
  undoHistory.Clear();
  ImagesGrid->ClearGrid();
  if (ImagesGrid->GetNumberRows() > 0) {
    ImagesGrid->DeleteRows(0, ImagesGrid->GetNumberRows());
  }
  OpenFilesWithProgress(this, ImagesGrid, paths);
  ImagesGrid->AutoSize();
  if (ImagesGrid->GetNumberRows() > 0) {
    ShowFileAsOpened(paths[0]);
    EnableImageControls();
    UndoMenuItem->Enable(false);
    ImagePanel->Refresh();
  }
}

void QuenlorFrame::OnImagesGridSelectCell(wxGridEvent& event) {
  if (event.Selecting()) {
    undoHistory.Clear();
    selectedRow = event.GetRow();
    const wxString path = ImagesGrid->GetCellValue(selectedRow, 1);
    if (!path.empty()) {
      ShowFileAsOpened(path);
      ImagePanel->Refresh();
    }
  }
  event.Skip();
}

bool QuenlorFrame::AddImage(const wxString& path) {
  FreeImageView();
  undoHistory.Clear();
  AppendImageRow(ImagesGrid, CreateThumbnailImage(path.mb_str(wxConvLocal).data()), path);
  if (ImagesGrid->GetNumberRows() > 0) {
    ShowFileAsOpened(path);
    EnableImageControls();
    UndoMenuItem->Enable(false);
    ImagePanel->Refresh();
  }
  return true;
}

void QuenlorFrame::OnCloseFile(wxCommandEvent& /*event*/) {
  FreeImageView();
  undoHistory.Clear();
  ImagePanel->ClearBackground();
  SizeImagePanel(wxSize(0, 0));
  ImageScrolledWindow->Scroll(0, 0);
  if (selectedRow >= 0 && selectedRow < ImagesGrid->GetNumberRows()) {
    ImagesGrid->DeleteRows(selectedRow, 1);
  }
  if (ImagesGrid->GetNumberRows() == 0) {
    for (wxWindow* window : std::initializer_list<wxWindow*>{
             FilterImageButton, FilterAllImagesButton, ZoomSlider, ZoomPercentageStaticText,
             StandardFilterToggleButton, IterativeFilterToggleButton, StackFilterToggleButton,
             NLMeansFilterToggleButton}) {
      window->Disable();
    }
    SaveMenuItem->Enable(false);
    SaveAsMenuItem->Enable(false);
    CloseFileMenuItem->Enable(false);
    UndoMenuItem->Enable(false);
    // Unticked without its handler: the timer's ticks find it unticked.
    PreviewCheckBox->SetValue(false);
    EndCompareView();
    MetaDataGrid->ClearGrid();
    if (MetaDataGrid->GetNumberRows() > 0) {
      MetaDataGrid->DeleteRows(0, MetaDataGrid->GetNumberRows());
    }
  }
  currentPath.clear();
}

void QuenlorFrame::OnSave(wxCommandEvent& /*event*/) {
  if (currentPath.empty() || displayedImage == nullptr || !displayedImage->IsOk()) {
    return;
  }
  // The toolkit's writer, chosen by the extension; the file is replaced only
  // after a complete write. A failure is said, never passed off as a save.
  if (!SaveImageWithToolkitWriter(*displayedImage, currentPath.mb_str(wxConvLocal).data())) {
    ShowMessage(_("Can not save the image"), _("Error"), wxOK | wxICON_ERROR, this);
  }
}

void QuenlorFrame::OnSaveAs(wxCommandEvent& /*event*/) {
  const wxArrayString chosen = ChooseFiles(*SaveFileDialog);
  if (chosen.IsEmpty()) {
    return;
  }
  const wxString name = wxFileName(chosen[0]).GetFullName().Lower();
  const wxCharBuffer target = chosen[0].mb_str(wxConvLocal);
  bool saved = false;
  if (displayedImageData != nullptr && displayedImage != nullptr && displayedImage->IsOk()) {
    if (wxMatchWild("*.jpg", name, false)) {
      int quality = 90;
      saved = AskJpegQuality(this, &quality) == wxID_OK &&
              SaveImageFile(displayedImageData.get(), target.data(), quality);
    } else {
      saved = SaveImageFile(displayedImageData.get(), target.data(), 100);
    }
  }
  if (saved) {
    ShowMessage(_("Image saved successfully"), _("Image saved"), wxOK, this);
  } else {
    ShowMessage(_("Can not save the image"), _("Error"), wxOK | wxICON_ERROR, this);
  }
}

void QuenlorFrame::OnUndo(wxCommandEvent& /*event*/) {
  if (const wxString* last = undoHistory.Last()) {
    ShowImageFile(*last);
    undoHistory.RemoveLast();
  }
  if (!undoHistory.HasItems()) {
    UndoMenuItem->Enable(false);
    EndCompareView();
  }
  Refresh(true);
}
