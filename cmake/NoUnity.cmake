# Sources compiled on their own although the tree compiles each target's
# sources in groups: they define file-local helpers (anonymous namespaces,
# statics) under a name another source of their target uses too, which one
# group source would define twice. "<target>:<source>", the source relative
# to the top folder.
set(VP_UNITY_ALONE
  HWConfigData:hardware/fieldbus/powerlink/PwlCdcWriter.cpp
  HWConfigData:hardware/fieldbus/powerlink/PwlPdo.cpp
  HWConfigData:hardware/modules/CanOpenSlavePages.cpp
  HWConfigData:hardware/opcua/CAddCertificateDlg.cpp
  HWConfigData:hardware/opcua/CCertificateConfig.cpp
  HWConfigData:hardware/opcua/CCreateUserPasswordDlg.cpp
  HWConfigData:hardware/opcua/COPCUASecurity.cpp
  HWConfigData:hardware/opcua/CertificateTransfer.cpp
  HWConfigData:hardware/ports/AccessSpaceEditors.cpp
  HWConfigData:hardware/ports/CANopenMaster.cpp
  HWConfigData:hardware/ports/EIOBusMaster.cpp
  HWConfigData:hardware/ports/ModbusSlaveProtocols.cpp
  IECChartEdit:cfc/pou/CFCClipboard.cpp
  IECLadderEdit:ladder/elements/LDBoxCode.cpp
  IECLadderEdit:ladder/elements/LDBracket.cpp
  IECLadderEdit:ladder/src/LDBoxImport.cpp
  IECSequence:sfc/editor/SFCClipboard.cpp
  IECSequence:sfc/editor/SFCVerbs.cpp
  IECSequence:sfc/model/SFCLayout.cpp
  IECShared:iec/semantic/src/CompileCalls.cpp
  IECShared:iec/semantic/src/ParseCalls.cpp
  hwcanopen_config_tests:hardware/fieldbus/canopen/tests/tst_CanOpenEds.cpp
  hwcatalog_tests:hwcatalog/tests/tst_GsdFiles.cpp
  hwcatalog_tests:hwcatalog/tests/tst_GsdHostile.cpp
  hwcatalog_tests:hwcatalog/tests/tst_Modbus.cpp
  hwcore_tests:hardware/core/tests/tst_LibTreeDrag.cpp
  hwmodules_canopen_tests:hardware/modules/tests/tst_CanOpenEndToEnd.cpp
  iec_semantic_tests:iec/semantic/tests/CallTypingTest.cpp
  plcvm_asm:platform/plcvm/asm/src/Assembler.cpp
  sfc_run_tests:sfc/tests/CodeGenTest.cpp
  sfc_run_tests:sfc/tests/InlinedChildTest.cpp
  sfc_run_tests:sfc/tests/SampleTest.cpp
  sfc_tests:sfc/tests/ClipboardTest.cpp
  softplc_kernel:simulator/IecTask/TskConfig.cpp
  softplc_kernel:simulator/IecTask/TskThread.cpp
  softplc_kernel:simulator/runtime_system/RtsCst/RtsCstComm.cpp
  softplc_kernel:simulator/runtime_system/RtsKernel/RtsRetain.cpp
  softplc_kernel:simulator/runtime_system/RtsKernel/RtsRun.cpp
  softplc_kernel:simulator/runtime_system/RtsKernel/RtsSrvFile.cpp
  softplc_kernel:simulator/runtime_system/RtsKernel/RtsSrvVar.cpp
  softplc_kernel:simulator/runtime_system/RtsKernel/SysSock.cpp
  vireoplan_frame:workbench/projecttree/CProMgrTreeView.cpp
  vireoplan_frame:workbench/projecttree/ProMgrDockClipboard.cpp
  vireoplan_frame:workbench/src/actions/CFileAction.cpp
  vireoplan_frame:workbench/src/actions/COnlineAction.cpp
  vireoplan_frame:workbench/src/actions/CommandActions.cpp
  vireoplan_frame:workbench/src/actions/PouImport.cpp
  vp_iectextedit:iec/textedit/src/CSTEditorWin.cpp
  vp_libstore:platform/libstore/src/CLibContainer.cpp
  vp_projdata:platform/projdata/src/CBaseType.cpp
  vp_projdata:platform/projdata/src/CBreakPoint.cpp
  vp_projdata:platform/projdata/src/CCheckIdentifierName.cpp
  vp_projdata:platform/projdata/src/CPOU.cpp
  vp_projdata:platform/projdata/src/CPOUContainer.cpp
  vp_projdata:platform/projdata/src/CPOUTreeNode.cpp
  vp_projdata:platform/projdata/src/CStation.cpp
  vp_projdata:platform/projdata/src/CTask.cpp
  vp_serialize_tests:platform/serialize/tests/RefusedFileTest.cpp
  vp_uasdk_tests:platform/uasdk/tests/UaNodesetXmlExportTest.cpp
  vp_varmodel:platform/varmodel/src/CVarBaseView.cpp
  vp_varmodel:platform/varmodel/src/VarXml.cpp
  vp_xcg_tests:platform/xcg/tests/tst_Dump.cpp
  vp_xcg_tests:platform/xcg/tests/tst_Link.cpp
  vptools_pages:ctltools/src/IpConfig.cpp
  vptools_pages:ctltools/src/IpConfigRoutes.cpp
  vptools_pages:ctltools/src/ReadControllerInfo.cpp
  workbench_dock_tests:workbench/tests/tst_DockOnline.cpp
  workbench_dock_tests:workbench/tests/tst_FindDialog.cpp
  workbench_dock_tests:workbench/tests/tst_FindResults.cpp
  workbench_dock_tests:workbench/tests/tst_ReplaceDialog.cpp
  workbench_dock_tests:workbench/tests/tst_WatchList.cpp
  workbench_dock_tests:workbench/tests/tst_WindowLinks.cpp
  workbench_online_tests:workbench/tests/tst_Simulation.cpp
  workbench_online_tests:workbench/tests/tst_ToolBarsOnline.cpp
  workbench_treecommands_tests:workbench/tests/tst_TaskCommands.cpp
)
# Targets compiled source by source: a source of theirs changes what the
# next one reads (a macro, a using-directive).
set(VP_NO_UNITY_TARGETS
  iec_parser_tests
  plcvm_tests
  softplc_unit_tests
  vp_common
  vp_xcg
  workbench_workwin_tests
)
foreach(entry IN LISTS VP_UNITY_ALONE)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 target)
  list(GET parts 1 source)
  if(TARGET ${target})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endforeach()
foreach(target IN LISTS VP_NO_UNITY_TARGETS)
  if(TARGET ${target})
    set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  endif()
endforeach()
